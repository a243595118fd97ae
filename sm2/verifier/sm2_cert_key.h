// The public key point of a DER certificate, as the SM2 verifier takes it.
#pragma once

#include "platform/win32/types.h"
#include "sm2/verifier/sm2_curve.h"

// x and y from bytes 1 to 32 and 33 to 64 of the certificate's subject
// public key (byte 0, the point form, is not looked at, nor is the key's
// algorithm), found by walking the certificate's fields without decoding
// them.  False when the walk fails or the key is shorter than 65 bytes.
bool ReadCertSm2PublicKey(const BYTE* certDer, DWORD certLen, BYTE x[kSm2CurveBytes], BYTE y[kSm2CurveBytes]);
