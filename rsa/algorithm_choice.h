// The hash and the content cipher of the RSA exports, by the settings at
// the time of the call.
#pragma once

#include "platform/cryptoapi/crypt_hash.h"

namespace rsa {

// "MD5RSA" gives MD5, "MD2RSA" MD2, anything else SHA-1.
const char* RsaHashOid();
ALG_ID RsaHashAlgId();

// "DESCBC" gives DES-CBC, anything else triple-DES-CBC.
const char* EnvelopeCipherOid();

}  // namespace rsa
