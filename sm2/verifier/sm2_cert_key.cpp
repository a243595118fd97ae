#include "sm2/verifier/sm2_cert_key.h"

#include <cstring>

#include "platform/openssl/der_tlv.h"

bool ReadCertSm2PublicKey(const BYTE* certDer, DWORD certLen, BYTE x[kSm2CurveBytes], BYTE y[kSm2CurveBytes]) {
  if (!certDer || certLen == 0) return false;
  auto key = platform::CertPublicKeyBits({certDer, certLen});
  if (!key || key->size() < 1 + 2 * kSm2CurveBytes) return false;
  std::memcpy(x, key->data() + 1, kSm2CurveBytes);
  std::memcpy(y, key->data() + 1 + kSm2CurveBytes, kSm2CurveBytes);
  return true;
}
