#include "tools/keysign/token_provision.h"

#include <cstdio>

namespace cli {

bool InitToken(TokenClient& token, const TokenInit& init) {
  if (!token.Load()) return false;
  const auto& x = token.extra();
  if (init.replace) {
    ULONG rv = x.SoftSKF_DeleteDevice(SkfText(init.device));
    if (rv != SAR_OK && rv != SAR_DEVICE_REMOVED && SkfFailed("removing device " + init.device, rv)) return false;
  }
  ULONG rv = x.SoftSKF_InitDevice(SkfText(init.device), SkfText(init.serial), SkfText(init.label));
  if (rv == SAR_FILE_ALREADY_EXIST) {
    std::fprintf(stderr, "keysign: device %s exists (--force replaces it)\n", init.device.c_str());
    return false;
  }
  if (SkfFailed("creating device " + init.device, rv)) return false;
  if (SkfFailed("connecting to " + init.device, token.fn().SKF_ConnectDev(SkfText(init.device), &token.dev))) {
    return false;
  }
  rv = x.SKF_CreateApplication(token.dev, SkfText(init.application), SkfText(init.adminPin.str()), init.retries,
                               SkfText(init.userPin.str()), init.retries, init.createFileRights, &token.app);
  if (rv == SAR_PIN_LEN_RANGE) std::fprintf(stderr, "keysign: PINs have 6 to 32 characters\n");
  if (SkfFailed("creating application " + init.application, rv)) {
    x.SoftSKF_DeleteDevice(SkfText(init.device));
    return false;
  }
  return true;
}

bool GenerateKeys(TokenClient& token, const std::string& container, bool rsa, ULONG bits,
                  ECCPUBLICKEYBLOB* signPub, ECCPUBLICKEYBLOB* encPub) {
  const auto& x = token.extra();
  HCONTAINER con = nullptr;
  if (SkfFailed("creating container " + container, x.SKF_CreateContainer(token.app, SkfText(container), &con))) {
    return false;
  }
  ULONG rv;
  if (rsa) {
    RSAPUBLICKEYBLOB pub{};
    rv = x.SKF_GenRSAKeyPair(con, bits, &pub);
  } else {
    ECCPUBLICKEYBLOB sign{}, enc{};
    rv = x.SKF_GenECCKeyPair(con, SGD_SM2_1, &sign);
    if (rv == SAR_OK) rv = x.SoftSKF_GenECCEncryptionKeyPair(con, &enc);
    if (signPub) *signPub = sign;
    if (encPub) *encPub = enc;
  }
  token.fn().SKF_CloseContainer(con);
  if (rv != SAR_OK) x.SKF_DeleteContainer(token.app, SkfText(container));
  return !SkfFailed("generating keys", rv);
}

bool ImportCertificate(TokenClient& token, const std::string& container, bool sign, const Bytes& der) {
  HCONTAINER con = nullptr;
  if (SkfFailed("opening container " + container, token.fn().SKF_OpenContainer(token.app, SkfText(container), &con))) {
    return false;
  }
  ULONG rv = token.extra().SKF_ImportCertificate(con, sign ? TRUE : FALSE, const_cast<BYTE*>(der.data()),
                                                 static_cast<ULONG>(der.size()));
  token.fn().SKF_CloseContainer(con);
  return !SkfFailed("importing the certificate", rv);
}

}  // namespace cli
