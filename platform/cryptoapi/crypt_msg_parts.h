// Pieces shared by the message functions.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/cryptoapi/crypt_msg.h"
#include "platform/openssl/digest.h"
#include "platform/openssl/pkcs7_enveloped.h"
#include "platform/openssl/pkcs7_signed.h"

namespace platform {

inline constexpr DWORD kMsgEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;

// The certificate of a context as an OpenSSL object.
X509Ptr X509OfContext(PCCERT_CONTEXT cert);

// A context of a certificate's DER, for the callers' ppSignerCert.
PCCERT_CONTEXT ContextOfDer(const Bytes& der);

// Content pieces as one span; joined into storage when there are several.
std::optional<std::span<const uint8_t>> JoinPieces(DWORD count, const BYTE* const pieces[], const DWORD lengths[],
                                                   Bytes& storage);

// Stores the size and, when a buffer is given and large enough, the bytes.
BOOL DeliverBlob(std::span<const uint8_t> blob, BYTE* out, DWORD* pcbOut);
// The same of the pieces joined.
BOOL DeliverPieces(std::span<const std::span<const uint8_t>> pieces, BYTE* out, DWORD* pcbOut);
// The DER of a message, in the same manner, encoded straight into out.
BOOL DeliverPkcs7(PKCS7* p7, BYTE* out, DWORD* pcbOut);
// For the openers' size query: an upper bound without the bytes.
BOOL DeliverSize(size_t size, DWORD* pcbOut);

// SignedData of the signing parameters over content.
std::optional<SignedDataParts> SignWithPara(const CRYPT_SIGN_MESSAGE_PARA* para, std::span<const uint8_t> content,
                                  bool detached);
// Its exact size, found without signing.
std::optional<size_t> SignedSizeWithPara(const CRYPT_SIGN_MESSAGE_PARA* para, std::span<const uint8_t> content,
                                         bool detached);

// The recipient certificate and content cipher of the encryption parameters.
struct EnvelopeTarget {
  X509Ptr recipient;
  std::string cipherOid;
};
std::optional<EnvelopeTarget> TargetOfPara(const CRYPT_ENCRYPT_MESSAGE_PARA* para, DWORD cRecipientCert,
                                           PCCERT_CONTEXT rgpRecipientCert[]);

// OpenEnvelopedData with a key found through the stores of the decryption
// parameters.
std::optional<OpenedEnvelope> OpenWithPara(const CRYPT_DECRYPT_MESSAGE_PARA* para, std::span<const uint8_t> message,
                                           const ContentRoom& room);

}  // namespace platform
