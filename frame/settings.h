// The algorithm settings, stored by SetAlgorithm without a check.
#pragma once

#include "platform/win32/CString.h"

extern CString g_hashAlgorithm;      // hash and signature algorithm name ("SHA1RSA" at load)
extern CString g_envelopeAlgorithm;  // symmetric algorithm of the RSA envelopes ("DES3CBC" at load)

// The SM2 side's digest: SHA-1 when the hash-algorithm name is exactly
// "SHA1SM2", SM3 for any other name.
bool Sm2DigestIsSha1();
