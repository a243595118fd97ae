/*
 * Every check here ends in VerifyBlob, which needs the signature as a full 128-byte blob. Raw
 * signatures are padded to that size and DER ones decoded into it; the Base64 variant decodes its
 * texts first and turns -1 into err::kVerify.
 */
#include "sm2/verify/verify_workers.h"

#include <openssl/evp.h>

#include <cstring>

#include "frame/error_codes.h"
#include "frame/export_args.h"
#include "sm2/gm/gm_signature.h"
#include "sm2/verifier/sm2_verify.h"

namespace {

// Callers must have checked that data is non-null and dataLen is not negative, because both casts
// below would turn -1 into a huge length.
int VerifyBlob(const BYTE* cert, int certLen, const BYTE* data, int dataLen, const BYTE* blob, int digestChoice) {
  if (certLen < 0) return -1;
  const DWORD certSize = static_cast<DWORD>(certLen);
  // Any choice other than kGMDigestSha1 is checked as SM3, so a caller must reject unknown digests
  // itself.
  if (digestChoice != kGMDigestSha1) {
    return SM2VerifyBlobWithCert(data, static_cast<DWORD>(dataLen), blob, cert, certSize);
  }
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digestLen = 0;
  if (EVP_Digest(data, static_cast<size_t>(dataLen), digest, &digestLen, EVP_sha1(), nullptr) != 1) return -1;
  // SHA-1 gives 20 bytes, within the 1 to 32 that the digest check takes.
  return SM2VerifyDigestBlobWithCert(digest, static_cast<int>(digestLen), blob, cert, certSize);
}

int VerifyRaw(const BYTE* cert, int certLen, const BYTE* data, int dataLen, const BYTE* signature, int signatureLen,
              int digestChoice) {
  if (!data || dataLen < 0 || !signature || signatureLen <= 0 || signatureLen > kSm2SignatureBlobSize) return -1;
  // A short signature is padded at its end: with 100 bytes given, bytes 100 to 127 stay zero.
  BYTE blob[kSm2SignatureBlobSize] = {};
  std::memcpy(blob, signature, static_cast<size_t>(signatureLen));
  return VerifyBlob(cert, certLen, data, dataLen, blob, digestChoice);
}

}  // namespace

int SM2VerifyRawSign(const BYTE* cert, int certLen, const BYTE* data, int dataLen, const BYTE* signature,
                     int signatureLen) {
  return VerifyRaw(cert, certLen, data, dataLen, signature, signatureLen, kGMDigestSm3);
}

int SM2VerifyDerSign(const BYTE* cert, int certLen, const BYTE* data, int dataLen, const BYTE* signature,
                     int signatureLen) {
  if (!data || dataLen < 0 || !signature || signatureLen <= 0) return -1;
  // Left uninitialised, since it is read only after the decoder has returned 0.
  BYTE blob[kSm2SignatureBlobSize];
  if (DecodeGMSM2Signature(signature, signatureLen, blob) != 0) return -1;
  return VerifyBlob(cert, certLen, data, dataLen, blob, kGMDigestSm3);
}

int SM2VerifyRawSignBase64(const char* signatureB64, const BYTE* data, int dataLen, const char* certB64,
                           int digestChoice) {
  const std::vector<uint8_t> cert = frame::FromBase64(certB64), signature = frame::FromBase64(signatureB64);
  if (VerifyRaw(frame::DataOf(cert), static_cast<int>(cert.size()), data, dataLen, frame::DataOf(signature),
                static_cast<int>(signature.size()), digestChoice) != 0) {
    return err::kVerify;
  }
  return 0;
}
