// Software verification of SM2 signatures with a certificate, for the
// verifying exports.
#pragma once

#include "platform/win32/types.h"
#include "sm2/gm/gm_signed_data.h"

// A raw signature blob (at most 128 bytes, zero-filled to 128) over data
// with a DER certificate.  Data must be non-NULL (length 0 is empty data),
// the signature non-NULL and non-empty.  0 valid, -1 otherwise; the
// last-error code is not touched.
int SM2VerifyRawSign(const BYTE* cert, int certLen, const BYTE* data, int dataLen, const BYTE* signature,
                     int signatureLen);

// The same with a DER GM_SM2Signature.
int SM2VerifyDerSign(const BYTE* cert, int certLen, const BYTE* data, int dataLen, const BYTE* signature,
                     int signatureLen);

// A Base64 signature blob over data with a Base64 certificate, the
// signature made over SM3 with Z (kGMDigestSm3) or over the SHA-1 of the
// data (kGMDigestSha1).  0, or err::kVerify; the last-error code is not
// touched.
int SM2VerifyRawSignBase64(const char* signatureB64, const BYTE* data, int dataLen, const char* certB64,
                           int digestChoice = kGMDigestSm3);
