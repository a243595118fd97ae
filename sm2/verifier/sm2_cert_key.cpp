#include "sm2/verifier/sm2_cert_key.h"

#include <cstring>

#include "platform/openssl/cert_walk.h"

bool ReadCertSm2PublicKey(const BYTE* certDer, DWORD certLen, BYTE x[kSm2CurveBytes], BYTE y[kSm2CurveBytes]) {
  if (!certDer || certLen == 0) return false;
  auto fields = platform::WalkCertificate({certDer, certLen});
  // The BIT STRING's first content octet counts the unused bits.
  if (!fields || fields->publicKey.content.size() < 1 + 1 + 2 * kSm2CurveBytes ||
      fields->publicKey.content[0] > 7) {
    return false;
  }
  const std::span<const BYTE> bits = fields->publicKey.content;
  const BYTE* key = bits.data() + 1;
  std::memcpy(x, key + 1, kSm2CurveBytes);
  std::memcpy(y, key + 1 + kSm2CurveBytes, kSm2CurveBytes);
  // The unused bits of the last byte read as zero, as the certificate
  // readers take them.
  if (bits.size() == 1 + 1 + 2 * kSm2CurveBytes) y[kSm2CurveBytes - 1] &= static_cast<BYTE>(0xFF << bits[0]);
  return true;
}
