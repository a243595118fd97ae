#include "sm2/verifier/sm2_cert_key.h"

#include <cstring>

#include "platform/openssl/cert_walk.h"

bool ReadCertSm2PublicKey(const BYTE* certDer, DWORD certLen, BYTE x[kSm2CurveBytes], BYTE y[kSm2CurveBytes]) {
  if (!certDer || certLen == 0) return false;
  auto fields = platform::WalkCertificate({certDer, certLen});
  // The BIT STRING's first content octet counts the unused bits.
  if (!fields || fields->publicKey.content.size() < 1 + 1 + 2 * kSm2CurveBytes) return false;
  const BYTE* key = fields->publicKey.content.data() + 1;
  std::memcpy(x, key + 1, kSm2CurveBytes);
  std::memcpy(y, key + 1 + kSm2CurveBytes, kSm2CurveBytes);
  return true;
}
