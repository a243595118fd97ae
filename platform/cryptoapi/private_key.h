// A private key owned by its holder, as the providers hand it out.
#pragma once

#include <openssl/evp.h>

#include "platform/openssl/ossl_ptr.h"

namespace platform {

using PrivateKeyPtr = OsslPtr<EVP_PKEY, EVP_PKEY_free>;

}  // namespace platform
