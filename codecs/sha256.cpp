#include "codecs/sha256.h"

#include <openssl/evp.h>

#include "platform/openssl/ossl_ptr.h"

int Sha256Digest(const BYTE* data, int len, BYTE* out, int* outLen) {
  if (!data || len <= 0) return -1;
  if (!out) {
    if (!outLen) return -1;
    *outLen = 32;
    return 0;
  }
  platform::MdCtxPtr ctx(EVP_MD_CTX_new());
  unsigned size = 0;
  if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha256(), nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), data, static_cast<size_t>(len)) != 1 ||
      EVP_DigestFinal_ex(ctx.get(), out, &size) != 1) {
    return -1;
  }
  return 0;
}
