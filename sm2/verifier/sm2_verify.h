// Software SM2 signature verification with a certificate's public key.
#pragma once

#include "platform/win32/types.h"

// 0 when the 128-byte signature blob (r and s right-aligned in two 64-byte
// fields) is a valid SM2 signature of the message, with SM3 and the user ID
// gm::kSm2DefaultUserId, under the public key of the DER certificate; -1 in
// every other case.  An empty message (length 0) is valid input.
int SM2VerifyBlobWithCert(const BYTE* message, DWORD messageLen, const BYTE* blob, const BYTE* certDer,
                          DWORD certLen);

// The same for a signature made over a digest computed without Z (SHA-1 on
// the key): e is the digest itself, 1 to 32 bytes.
int SM2VerifyDigestBlobWithCert(const BYTE* digest, int digestLen, const BYTE* blob, const BYTE* certDer,
                                DWORD certLen);
