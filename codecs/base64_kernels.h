// The work loops behind CBase64Coder: a portable set and, where the
// processor has AVX2, a vector set.  Both give the same bytes; the vector set
// hands every block that holds anything but alphabet characters to the
// portable pieces below.
#pragma once

#include <cstddef>

#include "platform/win32/types.h"

namespace base64 {

// How far a decode got: the text without layout characters is kept[0, kept),
// its groups before groupsEnd are decoded into out[0, written).
struct Progress {
  size_t kept;
  size_t groupsEnd;
  size_t written;
};

struct Kernels {
  // Copies the len bytes of data to copy and writes their text (whole
  // groups and the padded last one) to text; returns the text length.
  size_t (*encode)(const BYTE* data, size_t len, BYTE* copy, char* text);
  // Copies text without layout characters to kept and decodes every group
  // that is sure not to be the last one; writes at most 1 byte past the kept
  // text and 8 past the decoded bytes.
  Progress (*decode)(const BYTE* text, size_t len, BYTE* kept, BYTE* out);
};

const Kernels& PortableKernels();
const Kernels* Avx2Kernels();  // null where the processor lacks AVX2
const Kernels& BestKernels();

// Portable pieces.  Decoded values: 0-63 for the alphabet (also with bit 7
// set), kPadding for "=", kNotInAlphabet for everything else.
constexpr BYTE kNotInAlphabet = 254;
constexpr BYTE kPadding = 255;
BYTE DecodedValue(BYTE c);

// Copies in without layout characters; returns the count kept.  Writes at
// most one byte past it.
size_t StripLayout(const BYTE* in, size_t n, BYTE* out);
// Decodes the groups at p while p + 4 < end by the bit rule of every group
// but the last; writes at most 8 bytes past out + o.
void DecodeGroups(const BYTE* in, size_t& p, size_t end, BYTE* out, size_t& o);
// The text of len bytes: whole groups, then the padded last one.
size_t EncodeGroups(const BYTE* in, size_t len, char* out);

}  // namespace base64
