// A private key owned by its holder, as the providers hand it out.
#pragma once

#include <openssl/types.h>

#include <memory>

namespace platform {

struct PrivateKeyFree {
  void operator()(EVP_PKEY* key) const;
};
using PrivateKeyPtr = std::unique_ptr<EVP_PKEY, PrivateKeyFree>;

}  // namespace platform
