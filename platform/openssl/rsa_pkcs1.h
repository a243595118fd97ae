// RSA PKCS #1 v1.5 signatures of a digest (octet strings, most significant
// byte first).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/openssl/digest.h"

namespace platform {

// nullopt when the key is no RSA private key or signing fails.
std::optional<std::vector<uint8_t>> RsaPkcs1Sign(EVP_PKEY* key, HashKind kind, std::span<const uint8_t> digest);

// True when sig is the signature of digest by the key.
bool RsaPkcs1Verify(EVP_PKEY* key, HashKind kind, std::span<const uint8_t> digest, std::span<const uint8_t> sig);

bool IsRsaKey(EVP_PKEY* key);

}  // namespace platform
