// Bytes to upper-case hexadecimal text, and the value of a digit.
#pragma once

#include "platform/win32/types.h"

// Writes 2 x len hexadecimal characters and a NUL to out (which may overlap
// in) and returns 2 x len; writes only the NUL and returns 0 when it cannot
// convert.
int BytesToHex(char* out, const BYTE* in, int len);

// 0 to 15 for a hexadecimal digit of either case, else -1.
int HexDigitValue(char c);
