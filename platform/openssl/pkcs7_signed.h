// PKCS #7 SignedData with one RSA signer and no authenticated attributes,
// and the verification of such messages and of the forms peers write: SHA-2
// digests, signed attributes, a signer named by its key identifier (CMS).
#pragma once

#include <array>
#include <climits>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/openssl/digest.h"
#include "platform/win32/types.h"

namespace platform {

using Bytes = std::vector<uint8_t>;

// The most content BuildSignedData signs, and the largest message
// VerifySignedData reads (libcrypto's lengths are int).
inline constexpr size_t kMaxMessageSize = INT_MAX;

struct SignRequest {
  EVP_PKEY* key;  // the signer's private key
  X509* cert;     // the signer's certificate
  std::span<X509* const> messageCerts;  // the certificates placed in the message
  HashKind hash;
  std::span<const uint8_t> content;
  bool detached;
};

// The DER of a ContentInfo around the content it holds, which is not
// copied: head, then the content (empty when detached), then tail.
struct SignedDataParts {
  Bytes head;
  std::span<const uint8_t> content;
  Bytes tail;

  size_t size() const { return head.size() + content.size() + tail.size(); }
  std::array<std::span<const uint8_t>, 3> Pieces() const { return {head, content, tail}; }
};

// The parts of the SignedData; nullopt when signing or encoding fails.
std::optional<SignedDataParts> BuildSignedDataParts(const SignRequest& request);

// DER of the ContentInfo; nullopt when signing or encoding fails.
std::optional<Bytes> BuildSignedData(const SignRequest& request);

// The exact size of what BuildSignedData makes of the request, found
// without digesting or signing (only the content's length is used).
std::optional<size_t> SignedDataSize(const SignRequest& request);

struct VerifiedSignedData {
  Bytes content;     // the message's content, or empty for a detached check
  Bytes signerCert;  // DER of the signer's certificate
};

// Checks the signature of signer `signerIndex`, whose certificate must be
// in the message.  detached: the content checked instead of the message's.
// A message followed by other bytes is refused.
std::optional<VerifiedSignedData> VerifySignedData(std::span<const uint8_t> message, DWORD signerIndex,
                                                   const std::span<const uint8_t>* detached);

}  // namespace platform
