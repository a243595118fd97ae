#include "sm2/verifier/sm2_cert_key.h"

#include <cstring>

#include "platform/openssl/cert_walk.h"

namespace {

constexpr BYTE kBitString = 0x03;
constexpr BYTE kSequence = 0x30;

}  // namespace

bool ReadCertSm2PublicKey(const BYTE* certDer, DWORD certLen, BYTE x[kSm2CurveBytes], BYTE y[kSm2CurveBytes]) {
  if (!certDer || certLen == 0) return false;
  auto fields = platform::WalkCertificate({certDer, certLen});
  if (!fields) return false;
  // SubjectPublicKeyInfo: the algorithm, then the key's BIT STRING, whose
  // first content octet counts the unused bits.
  platform::DerCursor spki(fields->subjectPublicKeyInfo.content);
  auto algorithm = spki.NextIf(kSequence);
  auto bits = algorithm ? spki.NextIf(kBitString) : std::nullopt;
  if (!bits || bits->content.size() < 1 + 1 + 2 * kSm2CurveBytes || bits->content[0] > 7) return false;
  const BYTE* key = bits->content.data() + 1;
  std::memcpy(x, key + 1, kSm2CurveBytes);
  std::memcpy(y, key + 1 + kSm2CurveBytes, kSm2CurveBytes);
  // The unused bits of the last byte read as zero, as the certificate
  // readers take them.
  if (bits->content.size() == 1 + 1 + 2 * kSm2CurveBytes) {
    y[kSm2CurveBytes - 1] &= static_cast<BYTE>(0xFF << bits->content[0]);
  }
  return true;
}
