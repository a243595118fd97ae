// The AVX2 work loops of the Base64 coder.  Encoding splits each group's 24
// bits into four bytes with a shuffle and two multiplies, then adds each
// index's offset to its character, looked up by its range.  Decoding checks
// 32 characters at once by two nibble lookups (a character is in the
// alphabet when the classes of its low and high nibble share no bit), adds
// each character's offset to its value and packs the values with two
// multiply-adds.  A block holding anything else goes the portable way.
//
// The functions carry their own target attribute, so the rest of the
// library stays runnable on processors without AVX2.
#include <algorithm>
#include <cstring>

#include "codecs/base64_kernels.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>

#define BASE64_AVX2 __attribute__((target("avx2")))

namespace base64 {
namespace {

BASE64_AVX2 inline void Store(void* at, __m256i v) { _mm256_storeu_si256(static_cast<__m256i*>(at), v); }

BASE64_AVX2 inline __m256i Load(const void* at) { return _mm256_loadu_si256(static_cast<const __m256i*>(at)); }

// Bytes 0-15 of v in the low lane and 12-27 in the high one: twelve bytes,
// four groups, a lane.
BASE64_AVX2 inline __m256i SplitLanes(__m256i v) {
  return _mm256_permutevar8x32_epi32(v, _mm256_setr_epi32(0, 1, 2, 3, 3, 4, 5, 6));
}

// The 32 characters of the eight groups of three in the lanes of v.
BASE64_AVX2 inline __m256i EncodeBlock(__m256i v) {
  // Each group's bytes s0 s1 s2 as the word bytes s1 s0 s2 s1.
  const __m256i order =
      _mm256_setr_epi8(1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10, 1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
  const __m256i in = _mm256_shuffle_epi8(v, order);
  // Fields a and c to the low bits of their bytes by a high multiply, b and
  // d by a low one.
  const __m256i ac = _mm256_mulhi_epu16(_mm256_and_si256(in, _mm256_set1_epi32(0x0FC0FC00)),
                                        _mm256_set1_epi32(0x04000040));
  const __m256i bd = _mm256_mullo_epi16(_mm256_and_si256(in, _mm256_set1_epi32(0x003F03F0)),
                                        _mm256_set1_epi32(0x01000010));
  const __m256i index = _mm256_or_si256(ac, bd);
  // Range of each index: 0 for 26-51, 1-12 for 52-63, 13 for 0-25.
  __m256i range = _mm256_subs_epu8(index, _mm256_set1_epi8(51));
  const __m256i upper = _mm256_cmpgt_epi8(_mm256_set1_epi8(26), index);
  range = _mm256_or_si256(range, _mm256_and_si256(upper, _mm256_set1_epi8(13)));
  const __m256i offset = _mm256_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                                          '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0,
                                          'a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                                          '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
  return _mm256_add_epi8(index, _mm256_shuffle_epi8(offset, range));
}

BASE64_AVX2 size_t EncodeAvx2(const BYTE* data, size_t len, BYTE* copy, char* text) {
  size_t i = 0;
  size_t o = 0;
  for (; i + 32 <= len; i += 24, o += 32) {
    const __m256i v = Load(data + i);
    Store(copy + i, v);
    Store(text + o, EncodeBlock(SplitLanes(v)));
  }
  if (len > i) std::memcpy(copy + i, data + i, len - i);
  return o + EncodeGroups(data + i, len - i, text + o);
}

// The high nibble of each byte.
BASE64_AVX2 inline __m256i HighNibbles(__m256i v) {
  return _mm256_and_si256(_mm256_srli_epi32(v, 4), _mm256_set1_epi8(0x0F));
}

// Non-zero bytes where a character is outside the alphabet.  Classes: bit 0
// no character of the high nibble is in the alphabet (0, 1, 8-15), bit 1
// "+" and "/" only (2), bit 2 digits (3), bit 3 letters from 1 (4, 6), bit 4
// letters up to 10 (5, 7).
BASE64_AVX2 inline __m256i Outside(__m256i v, __m256i high) {
  const __m256i lowClasses = _mm256_setr_epi8(0x0B, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x07, 0x15,
                                              0x17, 0x17, 0x17, 0x15, 0x0B, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03, 0x03,
                                              0x03, 0x03, 0x07, 0x15, 0x17, 0x17, 0x17, 0x15);
  const __m256i highClasses = _mm256_setr_epi8(0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x08, 0x10, 0x01, 0x01, 0x01, 0x01,
                                               0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x08, 0x10,
                                               0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01, 0x01);
  const __m256i low = _mm256_and_si256(v, _mm256_set1_epi8(0x0F));
  return _mm256_and_si256(_mm256_shuffle_epi8(lowClasses, low), _mm256_shuffle_epi8(highClasses, high));
}

// The 6-bit values of 32 alphabet characters: each high nibble gives its
// offset, "/" taking the place before "+".
BASE64_AVX2 inline __m256i Values(__m256i v, __m256i high) {
  const __m256i offsets = _mm256_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0,
                                           0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
  const __m256i slash = _mm256_cmpeq_epi8(v, _mm256_set1_epi8('/'));
  return _mm256_add_epi8(v, _mm256_shuffle_epi8(offsets, _mm256_add_epi8(high, slash)));
}

// The 24 bytes of 32 values, four a word, at the start of the vector.
BASE64_AVX2 inline __m256i Pack(__m256i values) {
  const __m256i pairs = _mm256_maddubs_epi16(values, _mm256_set1_epi32(0x01400140));
  const __m256i words = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
  const __m256i order = _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1,
                                         2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1);
  return _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(words, order), _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7));
}

// Decodes 32 characters at in when all are in the alphabet: 24 bytes, and 8
// more written past them.
BASE64_AVX2 inline bool DecodeBlock(const BYTE* in, BYTE* out) {
  const __m256i v = Load(in);
  const __m256i high = HighNibbles(v);
  const __m256i outside = Outside(v, high);
  if (!_mm256_testz_si256(outside, outside)) return false;
  Store(out, Pack(Values(v, high)));
  return true;
}

// Any of bytes 7 to 13 or space in v.
BASE64_AVX2 inline bool HasLayout(__m256i v) {
  const __m256i control = _mm256_and_si256(_mm256_cmpgt_epi8(v, _mm256_set1_epi8(6)),
                                           _mm256_cmpgt_epi8(_mm256_set1_epi8(14), v));
  const __m256i space = _mm256_cmpeq_epi8(v, _mm256_set1_epi8(' '));
  return _mm256_movemask_epi8(_mm256_or_si256(control, space)) != 0;
}

// Decodes the kept groups sure not to be the last: a vector for each 32
// characters of the alphabet, the portable rule for the others.  The group
// that ends the kept text may be the last one; it decodes the same either
// way unless "=" stands in its third or fourth place.
BASE64_AVX2 void CatchUp(const BYTE* kept, Progress& at, BYTE* out) {
  while (at.groupsEnd + 4 < at.kept) {
    if (at.groupsEnd + 32 <= at.kept && DecodeBlock(kept + at.groupsEnd, out + at.written)) {
      at.groupsEnd += 32;
      at.written += 24;
    } else {
      DecodeGroups(kept, at.groupsEnd, std::min(at.kept, at.groupsEnd + 33), out, at.written);
    }
  }
  if (at.groupsEnd + 4 == at.kept && DecodedValue(kept[at.groupsEnd + 2]) != kPadding &&
      DecodedValue(kept[at.groupsEnd + 3]) != kPadding) {
    DecodeGroups(kept, at.groupsEnd, at.kept + 1, out, at.written);
  }
}

BASE64_AVX2 Progress DecodeAvx2(const BYTE* text, size_t len, BYTE* kept, BYTE* out) {
  Progress at{0, 0, 0};
  size_t i = 0;
  while (i + 32 <= len) {
    const __m256i v = Load(text + i);
    const __m256i high = HighNibbles(v);
    const __m256i outside = Outside(v, high);
    if (at.groupsEnd == at.kept && _mm256_testz_si256(outside, outside)) {
      Store(kept + at.kept, v);
      Store(out + at.written, Pack(Values(v, high)));
      at.kept += 32;
      at.groupsEnd += 32;
      at.written += 24;
    } else {
      if (HasLayout(v)) {
        at.kept += StripLayout(text + i, 32, kept + at.kept);
      } else {
        Store(kept + at.kept, v);
        at.kept += 32;
      }
      CatchUp(kept, at, out);
    }
    i += 32;
  }
  at.kept += StripLayout(text + i, len - i, kept + at.kept);
  return at;
}

}  // namespace

const Kernels* Avx2Kernels() {
  static constexpr Kernels kAvx2{EncodeAvx2, DecodeAvx2};
  static const bool have = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return have ? &kAvx2 : nullptr;
}

}  // namespace base64

#else

namespace base64 {
const Kernels* Avx2Kernels() { return nullptr; }
}  // namespace base64

#endif
