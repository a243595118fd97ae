// An SM2 ciphertext as the key library holds it (the GM/T 0016
// ECCCIPHERBLOB in a 256-byte buffer) and as the DER GM_SM2Cipher: x and y
// of the ephemeral point, the hash, then the cipher bytes.
#pragma once

#include <openssl/asn1t.h>

#include <vector>

#include "keys/abi/skf_types.h"
#include "platform/openssl/ossl_ptr.h"

// The coordinates are INTEGERs on the wire.  The item keeps their content
// octets as they are written (an OCTET STRING under the INTEGER tag), so that
// the padded and negative forms of other writers decode and the codec below
// judges them.
struct GM_SM2Cipher {
  ASN1_OCTET_STRING* Xcorrdinate;
  ASN1_OCTET_STRING* Ycorrdinate;
  ASN1_OCTET_STRING* hash;
  ASN1_OCTET_STRING* CipherText;
};

DECLARE_ASN1_FUNCTIONS(GM_SM2Cipher)

inline constexpr int kSm2CipherBlobSize = SKF_ECC_CIPHER_BUFFER;
// Cipher bytes that fit the buffer after the blob's fixed fields.
inline constexpr int kSm2CipherMaxLength = SKF_ECC_CIPHER_BUFFER - SKF_ECC_CIPHER_OFFSET;
inline constexpr int kSm2CipherHashSize = 32;
// The wrapped session key: the cipher length of every decoded blob.
inline constexpr int kSm2WrappedKeySize = 16;

namespace gm {
using CipherPtr = platform::OsslPtr<GM_SM2Cipher, GM_SM2Cipher_free>;
}  // namespace gm

// Blob to DER: x and y as minimal non-negative INTEGERs, the 32 hash bytes,
// CipherLen cipher bytes.  0 on success, -1 when CipherLen exceeds
// kSm2CipherMaxLength or the structure cannot be made.
int EncodeGMSM2Cipher(const BYTE blob[kSm2CipherBlobSize], std::vector<BYTE>& der);

// DER to a zero-filled blob with CipherLen 16: the coordinates in every
// INTEGER form (see gm::ValueOfIntegerContent), the first 32 hash bytes and
// the first 16 cipher bytes.  0 on success; -1, with the blob untouched,
// when the bytes are not exactly one DER GM_SM2Cipher, a coordinate does not
// fit 32 bytes, the hash is shorter than 32 bytes or the cipher shorter
// than 16.
int DecodeGMSM2Cipher(const BYTE* der, int len, BYTE blob[kSm2CipherBlobSize]);
