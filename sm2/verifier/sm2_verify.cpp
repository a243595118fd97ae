/*
 * Both entry points fill an Sm2VerifyRequest through Prepare, add either the message or a finished
 * digest, and turn the verifier's bool into 0 or -1. Nothing is kept between calls.
 */
#include "sm2/verifier/sm2_verify.h"

#include <cstring>

#include "codecs/gm_oids.h"
#include "sm2/gm/gm_signature.h"
#include "sm2/verifier/sm2_cert_key.h"
#include "sm2/verifier/sm2_verifier.h"

namespace {

// The request for a blob and a certificate's key; false when the
// certificate gives no key.
bool Prepare(Sm2VerifyRequest& req, const BYTE* blob, const BYTE* certDer, DWORD certLen) {
  // The digest entry point never sets message and messageLen, so they keep the null and 0 written
  // here.
  std::memset(&req, 0, sizeof req);
  req.id = gm::kSm2DefaultUserId;
  req.idLen = static_cast<int>(gm::kSm2DefaultUserIdLength);
  if (!blob || !ReadCertSm2PublicKey(certDer, certLen, req.x, req.y)) return false;
  // No length comes with the blob, so the caller must supply all 128 bytes. Each value ends its
  // 64-byte field: r lies in bytes 32 to 63, s in bytes 96 to 127.
  std::memcpy(req.r, blob + kSm2BlobROffset, kSm2CurveBytes);
  std::memcpy(req.s, blob + kSm2BlobSOffset, kSm2CurveBytes);
  return true;
}

}  // namespace

int SM2VerifyBlobWithCert(const BYTE* message, DWORD messageLen, const BYTE* blob, const BYTE* certDer,
                          DWORD certLen) {
  Sm2VerifyRequest req;
  if (!Prepare(req, blob, certDer, certLen)) return -1;
  req.message = message;
  req.messageLen = messageLen;
  Sm2Verifier verifier;
  return verifier.Verify(&req) ? 0 : -1;
}

int SM2VerifyDigestBlobWithCert(const BYTE* digest, int digestLen, const BYTE* blob, const BYTE* certDer,
                                DWORD certLen) {
  Sm2VerifyRequest req;
  if (!Prepare(req, blob, certDer, certLen)) return -1;
  Sm2Verifier verifier;
  return verifier.VerifyDigest(&req, digest, digestLen) ? 0 : -1;
}
