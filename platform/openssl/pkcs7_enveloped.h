// PKCS #7 EnvelopedData for RSA recipients with a DES-CBC or triple-DES-CBC
// content key made here, and its opening, also of the forms peers write: AES
// content, a recipient named by its key identifier (CMS).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "platform/openssl/ossl_ptr.h"

namespace platform {

using Bytes = std::vector<uint8_t>;

inline constexpr char kDesCbcOid[] = "1.3.14.3.2.7";
inline constexpr char kDes3CbcOid[] = "1.2.840.113549.3.7";

// True for the content ciphers BuildEnvelopedData takes.
bool IsEnvelopeCipher(std::string_view oid);

// The ContentInfo of one recipient's envelope; nullptr for another cipher,
// a recipient key that is not RSA, or a failure.
Pkcs7Ptr BuildEnvelopedData(X509* recipient, std::string_view cipherOid, std::span<const uint8_t> content);
// The same of the pieces joined, without joining them.
Pkcs7Ptr BuildEnvelopedData(X509* recipient, std::string_view cipherOid,
                            std::span<const std::span<const uint8_t>> pieces);

// The exact size of what BuildEnvelopedData makes of contentLength bytes,
// found without encrypting anything.
std::optional<size_t> EnvelopedDataSize(X509* recipient, std::string_view cipherOid, size_t contentLength);

// True for the certificate that a recipient info names (by issuer and
// serial number or by key identifier).
using RecipientMatch = std::function<bool(X509* cert)>;
// The private key of a recipient's certificate, or nullptr when there is
// none (the finder keeps ownership of the key).
using RecipientKeyFinder = std::function<EVP_PKEY*(const RecipientMatch& isRecipient)>;

// Where to decrypt, given the bound (an upper limit of the content size);
// fewer than bound bytes (none, for a size query) leave the content
// encrypted.
using ContentRoom = std::function<std::span<uint8_t>(size_t bound)>;

struct OpenedEnvelope {
  size_t bound = 0;
  std::optional<size_t> size;  // of the content, when it was decrypted
};

// Opens the envelope with the key of the first recipient the finder knows:
// the content key is unwrapped, then the content decrypted into the room
// given for the bound, when it holds the bound.  nullopt when no key opens
// it or a step fails.  A message followed by other bytes is refused.
std::optional<OpenedEnvelope> OpenEnvelopedData(std::span<const uint8_t> message, const RecipientKeyFinder& findKey,
                                                const ContentRoom& room);

}  // namespace platform
