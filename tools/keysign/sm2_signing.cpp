#include "tools/keysign/sm2_signing.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "codecs/base64.h"
#include "tools/keysign/cli.h"

namespace cli {

int SignOnKey(SignRequest& r, std::string& signatureB64) {
  const int opened = r.pin ? SM2SignInitForPIN(r.pin->c_str(), r.dn.c_str(), &r.rec) : SM2SignInit(r.dn.c_str(), &r.rec);
  if (opened != 0) return ReportLastError("opening the key session");
  CString out;
  if (r.message && !r.file.empty()) {
    (r.detached ? SM2DetachSignEx : SM2AttachSignEx)(r.dn.c_str(), r.file.c_str(), &r.rec, r.outFile.c_str(), out);
  } else if (r.message) {
    (r.detached ? SM2DetachSign : SM2AttachSign)(r.dn.c_str(), r.text.c_str(), &r.rec, out);
  } else if (!r.file.empty()) {
    (r.der ? GMSM2SignEx : SM2SignEx)(r.file.c_str(), r.der ? "" : r.outFile.c_str(), out);
  } else {
    (r.der ? GMSM2Sign : SM2Sign)(r.text.c_str(), out);
  }
  const int code = GetErrorCode();
  SM2SignFinal();
  if (out.IsEmpty() && (code != 0 || r.outFile.empty())) return ReportLastError("signing");
  signatureB64 = out.str();
  return 0;
}

int ReportMessageCheck(int rc, const CertRecord& signer) {
  if (rc != 0) return ReportLastError("verifying the message");
  std::printf("signature valid\nsigner: %s\nissuer: %s\nserial: %s\n", ToTerminal(signer.strCertDN).c_str(),
              ToTerminal(signer.strIssuerDN).c_str(), signer.strCertSN);
  return 0;
}

int VerifyMessage(const std::string& messageB64, bool detached, const std::string& text) {
  CertRecord signer{};
  return ReportMessageCheck(detached ? SM2VerifyDetachSign(messageB64.c_str(), text.c_str(), &signer)
                                     : SM2VerifyAttachSign(messageB64.c_str(), &signer),
                            signer);
}

bool ReadPinFile(const std::string& path, SecretText& pin) {
  std::ifstream file(path);
  std::string line;
  const bool read = file && std::getline(file, line) && !line.empty();
  if (read && line.back() == '\r') line.pop_back();
  pin.Adopt(std::move(line));
  if (!read) std::fprintf(stderr, "keysign: cannot read a PIN from %s\n", path.c_str());
  return read;
}

bool OpensslVerifiesSm2(const std::string& certB64, const std::string& data, const std::string& derSignature) {
  CBase64Coder coder;
  coder.Decode(certB64.c_str());
  const unsigned char* p = coder.DecodedData();
  std::unique_ptr<X509, decltype(&X509_free)> cert(d2i_X509(nullptr, &p, coder.DecodedLength()), X509_free);
  if (!cert) return false;
  EVP_PKEY* key = X509_get0_pubkey(cert.get());
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  EVP_PKEY_CTX* pctx = nullptr;
  static const char kId[] = "1234567812345678";
  return key && ctx && EVP_DigestVerifyInit(ctx.get(), &pctx, EVP_sm3(), nullptr, key) == 1 &&
         EVP_PKEY_CTX_set1_id(pctx, kId, 16) == 1 &&
         EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(derSignature.data()), derSignature.size(),
                          reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
}

}  // namespace cli
