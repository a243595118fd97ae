// SM2 values (32 big-endian bytes) as the content octets of INTEGERs.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/win32/types.h"
#include "sm2/gm/gm_signature.h"

namespace gm {

// The content octets of the minimal non-negative INTEGER of a value: a 0x00
// in front of a first byte of 0x80 or more, leading zero bytes left out, a
// single 0x00 for zero.
std::vector<BYTE> IntegerContentOf(const BYTE value[kSm2ValueSize]);

// A value from INTEGER content octets in the forms other writers make:
// leading 0x00 or 0xFF padding octets, short forms, and negative INTEGERs
// (first octet 0x80 or more), which are sign-extended with 0xFF, so that a
// value written as its 32 bytes taken as two's complement comes back whole.
// False for no octets, more than maxOctets, or a value that needs more than
// 32 bytes.
bool ValueOfIntegerContent(const BYTE* content, size_t n, BYTE value[kSm2ValueSize],
                           size_t maxOctets = kSm2ValueSize + 1);

}  // namespace gm
