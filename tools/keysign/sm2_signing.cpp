#include "tools/keysign/sm2_signing.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "codecs/gm_oids.h"
#include "frame/export_args.h"
#include "tools/keysign/cert_file.h"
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
    (r.der ? GMSM2SignEx : SM2SignEx)(r.file.c_str(), r.outFile.c_str(), out);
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

std::string OpensslDerOfBlob(const std::string& blob) {
  if (blob.size() != 128) return std::string();
  const auto* bytes = reinterpret_cast<const unsigned char*>(blob.data());
  platform::EcdsaSigPtr sig(ECDSA_SIG_new());
  platform::BnPtr r(BN_bin2bn(bytes + 32, 32, nullptr)), s(BN_bin2bn(bytes + 96, 32, nullptr));
  if (!sig || !r || !s || ECDSA_SIG_set0(sig.get(), r.get(), s.get()) != 1) return std::string();
  r.release();
  s.release();
  const int n = i2d_ECDSA_SIG(sig.get(), nullptr);
  if (n <= 0) return std::string();
  std::string der(static_cast<size_t>(n), '\0');
  auto* p = reinterpret_cast<unsigned char*>(der.data());
  return i2d_ECDSA_SIG(sig.get(), &p) == n ? der : std::string();
}

bool OpensslVerifiesSm2(const std::string& certB64, const std::string& data, const std::string& derSignature) {
  platform::X509Ptr cert = CertificateOfDer(frame::FromBase64(certB64.c_str()));
  if (!cert) return false;
  EVP_PKEY* key = X509_get0_pubkey(cert.get());
  platform::MdCtxPtr ctx(EVP_MD_CTX_new());
  EVP_PKEY_CTX* pctx = nullptr;
  return key && ctx && EVP_DigestVerifyInit(ctx.get(), &pctx, EVP_sm3(), nullptr, key) == 1 &&
         EVP_PKEY_CTX_set1_id(pctx, gm::kSm2DefaultUserId, gm::kSm2DefaultUserIdLength) == 1 &&
         EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(derSignature.data()), derSignature.size(),
                          reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
}

}  // namespace cli
