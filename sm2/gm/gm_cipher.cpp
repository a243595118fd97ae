#include "sm2/gm/gm_cipher.h"

#include <openssl/err.h>

#include <cstddef>
#include <cstring>

#include "sm2/gm/gm_asn1.h"
#include "sm2/gm/gm_integer.h"

ASN1_SEQUENCE(GM_SM2Cipher) =
    {
        ASN1_EX_TYPE(ASN1_TFLG_IMPTAG | ASN1_TFLG_UNIVERSAL, V_ASN1_INTEGER, GM_SM2Cipher, Xcorrdinate,
                     ASN1_OCTET_STRING),
        ASN1_EX_TYPE(ASN1_TFLG_IMPTAG | ASN1_TFLG_UNIVERSAL, V_ASN1_INTEGER, GM_SM2Cipher, Ycorrdinate,
                     ASN1_OCTET_STRING),
        ASN1_SIMPLE(GM_SM2Cipher, hash, ASN1_OCTET_STRING),
        ASN1_SIMPLE(GM_SM2Cipher, CipherText, ASN1_OCTET_STRING),
} ASN1_SEQUENCE_END(GM_SM2Cipher)

        IMPLEMENT_ASN1_FUNCTIONS(GM_SM2Cipher)

            namespace {
  // Places in the blob: each coordinate's 32 value bytes end its 64-byte field.
  constexpr size_t kXValue = offsetof(ECCCIPHERBLOB, XCoordinate) + sizeof(ECCCIPHERBLOB::XCoordinate) - kSm2ValueSize;
  constexpr size_t kYValue = offsetof(ECCCIPHERBLOB, YCoordinate) + sizeof(ECCCIPHERBLOB::YCoordinate) - kSm2ValueSize;
  constexpr size_t kHash = offsetof(ECCCIPHERBLOB, HASH);
  constexpr size_t kCipherLen = offsetof(ECCCIPHERBLOB, CipherLen);
  constexpr size_t kCipher = offsetof(ECCCIPHERBLOB, Cipher);
  static_assert(sizeof(ECCCIPHERBLOB::HASH) == kSm2CipherHashSize);

  bool SetOctets(ASN1_OCTET_STRING * s, const BYTE* bytes, size_t n) {
    return ASN1_OCTET_STRING_set(s, bytes, static_cast<int>(n)) == 1;
  }

  bool SetCoordinate(ASN1_OCTET_STRING * s, const BYTE* value) {
    const std::vector<BYTE> content = gm::IntegerContentOf(value);
    return SetOctets(s, content.data(), content.size());
  }

  bool GetCoordinate(const ASN1_OCTET_STRING* s, BYTE* value) {
    return gm::ValueOfIntegerContent(ASN1_STRING_get0_data(s), static_cast<size_t>(ASN1_STRING_length(s)), value);
  }

}  // namespace

int EncodeGMSM2Cipher(const BYTE blob[kSm2CipherBlobSize], std::vector<BYTE>& der) {
  if (!blob) return -1;
  ULONG cipherLen = 0;
  std::memcpy(&cipherLen, blob + kCipherLen, sizeof cipherLen);
  if (cipherLen > static_cast<ULONG>(kSm2CipherMaxLength)) return -1;
  gm::CipherPtr cipher(GM_SM2Cipher_new());
  if (!cipher || !SetCoordinate(cipher->Xcorrdinate, blob + kXValue) ||
      !SetCoordinate(cipher->Ycorrdinate, blob + kYValue) ||
      !SetOctets(cipher->hash, blob + kHash, kSm2CipherHashSize) ||
      !SetOctets(cipher->CipherText, blob + kCipher, cipherLen)) {
    return -1;
  }
  std::vector<BYTE> out = gm::EncodeDer(cipher.get(), i2d_GM_SM2Cipher);
  if (out.empty()) return -1;
  der = std::move(out);
  return 0;
}

int DecodeGMSM2Cipher(const BYTE* der, int len, BYTE blob[kSm2CipherBlobSize]) {
  if (!der || len <= 0) return -1;
  const unsigned char* p = der;
  gm::CipherPtr cipher(d2i_GM_SM2Cipher(nullptr, &p, len));
  if (!cipher) {
    ERR_clear_error();
    return -1;
  }
  // DER alone: written again, the item gives the same bytes (no trailing
  // bytes, no indefinite or padded lengths, no constructed strings).
  const std::vector<BYTE> again = gm::EncodeDer(cipher.get(), i2d_GM_SM2Cipher);
  if (again.size() != static_cast<size_t>(len) || std::memcmp(again.data(), der, again.size()) != 0) return -1;
  if (ASN1_STRING_length(cipher->hash) < kSm2CipherHashSize ||
      ASN1_STRING_length(cipher->CipherText) < kSm2WrappedKeySize) {
    return -1;
  }
  BYTE out[kSm2CipherBlobSize] = {};
  if (!GetCoordinate(cipher->Xcorrdinate, out + kXValue) || !GetCoordinate(cipher->Ycorrdinate, out + kYValue)) {
    return -1;
  }
  std::memcpy(out + kHash, ASN1_STRING_get0_data(cipher->hash), kSm2CipherHashSize);
  const ULONG cipherLen = kSm2WrappedKeySize;
  std::memcpy(out + kCipherLen, &cipherLen, sizeof cipherLen);
  std::memcpy(out + kCipher, ASN1_STRING_get0_data(cipher->CipherText), kSm2WrappedKeySize);
  std::memcpy(blob, out, sizeof out);
  return 0;
}
