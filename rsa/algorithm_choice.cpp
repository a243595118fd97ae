#include "rsa/algorithm_choice.h"

#include "frame/settings.h"
#include "platform/openssl/pkcs7_enveloped.h"

namespace rsa {

const char* RsaHashOid() {
  if (g_hashAlgorithm == "MD5RSA") return "1.2.840.113549.2.5";
  if (g_hashAlgorithm == "MD2RSA") return "1.2.840.113549.2.2";
  return "1.3.14.3.2.26";
}

ALG_ID RsaHashAlgId() {
  if (g_hashAlgorithm == "MD5RSA") return CALG_MD5;
  if (g_hashAlgorithm == "MD2RSA") return CALG_MD2;
  return CALG_SHA1;
}

const char* EnvelopeCipherOid() { return g_envelopeAlgorithm == "DESCBC" ? platform::kDesCbcOid : platform::kDes3CbcOid; }

}  // namespace rsa
