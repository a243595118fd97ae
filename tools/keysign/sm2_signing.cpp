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
  if (!r.file.empty()) {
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

std::optional<std::string> ReadPinFile(const std::string& path) {
  std::ifstream file(path);
  std::string line;
  if (!file || !std::getline(file, line) || line.empty()) {
    std::fprintf(stderr, "keysign: cannot read a PIN from %s\n", path.c_str());
    return std::nullopt;
  }
  if (line.back() == '\r') line.pop_back();
  return line;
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
