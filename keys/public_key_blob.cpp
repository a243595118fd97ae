#include "keys/public_key_blob.h"

#include <openssl/core_names.h>

#include <cstdint>
#include <cstring>

platform::PkeyPtr PublicKeyOfBlob(const ECCPUBLICKEYBLOB& blob) {
  uint8_t point[65] = {0x04};
  std::memcpy(point + 1, blob.XCoordinate + 32, 32);
  std::memcpy(point + 33, blob.YCoordinate + 32, 32);
  OSSL_PARAM params[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, const_cast<char*>("SM2"), 0),
      OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PUB_KEY, point, sizeof point), OSSL_PARAM_construct_end()};
  platform::PkeyCtxPtr ctx(EVP_PKEY_CTX_new_from_name(nullptr, "SM2", nullptr));
  EVP_PKEY* key = nullptr;
  if (!ctx || EVP_PKEY_fromdata_init(ctx.get()) <= 0 ||
      EVP_PKEY_fromdata(ctx.get(), &key, EVP_PKEY_PUBLIC_KEY, params) <= 0) {
    return nullptr;
  }
  return platform::PkeyPtr(key);
}

