// OpenSSL objects as text and DER: the dotted text of an OID, the DER of a
// PKCS #7 ContentInfo and the reading of one.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/openssl/ossl_ptr.h"

namespace platform {

// Dotted text of an OID; nullopt when there is none or it cannot be written.
std::optional<std::string> OidText(const ASN1_OBJECT* obj);

// DER of a PKCS #7 ContentInfo.
std::optional<std::vector<uint8_t>> Pkcs7Der(PKCS7* p7);

// A ContentInfo (PKCS #7 or CMS, DER or BER) that fills der exactly, its
// algorithms fetched from libctx (nullptr: the default context); nullptr
// when it does not read or bytes follow it.
CmsPtr ReadContentInfo(std::span<const uint8_t> der, OSSL_LIB_CTX* libctx = nullptr);

}  // namespace platform
