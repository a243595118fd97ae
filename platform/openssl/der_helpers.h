// OpenSSL objects as text and DER: the dotted text of an OID, the DER of a
// PKCS #7 ContentInfo.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/openssl/ossl_ptr.h"

namespace platform {

// Dotted text of an OID; nullopt when there is none or it cannot be written.
std::optional<std::string> OidText(const ASN1_OBJECT* obj);

// DER of a PKCS #7 ContentInfo.
std::optional<std::vector<uint8_t>> Pkcs7Der(PKCS7* p7);

}  // namespace platform
