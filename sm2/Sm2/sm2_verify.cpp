#include "sm2/Sm2/sm2_verify.h"

#include <cstring>

#include "sm2/Sm2/sm2_cert_key.h"
#include "sm2/Sm2/sm2_verifier.h"
#include "sm2/gm/gm_signature.h"

namespace {

constexpr char kDefaultUserId[] = "1234567812345678";

}  // namespace

int SM2VerifyBlobWithCert(const BYTE* message, DWORD messageLen, const BYTE* blob, const BYTE* certDer,
                          DWORD certLen) {
  if (!blob) return -1;
  Sm2VerifyRequest req;
  std::memset(&req, 0, sizeof req);
  req.message = message;
  req.messageLen = messageLen;
  req.id = kDefaultUserId;
  req.idLen = static_cast<int>(std::strlen(kDefaultUserId));
  if (!ReadCertSm2PublicKey(certDer, certLen, req.x, req.y)) return -1;
  std::memcpy(req.r, blob + kSm2BlobROffset, kSm2CurveBytes);
  std::memcpy(req.s, blob + kSm2BlobSOffset, kSm2CurveBytes);
  Sm2Verifier verifier;
  return verifier.Verify(&req) ? 0 : -1;
}
