// SHA-256 through the crypto library.
#pragma once

#include "platform/win32/types.h"

// With out NULL stores 32 in *outLen and returns 0; otherwise writes the 32
// digest bytes to out (*outLen untouched) and returns 0.  -1 for no data
// (NULL or len <= 0), for no place to answer, or when the digest fails.
int Sha256Digest(const BYTE* data, int len, BYTE* out, int* outLen);
