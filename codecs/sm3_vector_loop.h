// The vector compression loop of codecs/sm3.cpp, included there once per
// instruction set: SM3_VECTOR is the target, SM3_VECTOR_NS the namespace,
// SM3_VECTOR_AVX512 picks AVX-512's rotate and three-way xor.
// No include guard: each inclusion makes one more loop.

namespace SM3_VECTOR_NS {

#ifdef SM3_VECTOR_AVX512
SM3_VECTOR inline __m128i Rotl128(__m128i x, int n) { return _mm_rolv_epi32(x, _mm_set1_epi32(n)); }
SM3_VECTOR inline __m128i Xor3(__m128i x, __m128i y, __m128i z) { return _mm_ternarylogic_epi32(x, y, z, 0x96); }
#else
SM3_VECTOR inline __m128i Rotl128(__m128i x, int n) {
  return _mm_or_si128(_mm_slli_epi32(x, n), _mm_srli_epi32(x, 32 - n));
}
SM3_VECTOR inline __m128i Xor3(__m128i x, __m128i y, __m128i z) { return _mm_xor_si128(_mm_xor_si128(x, y), z); }
#endif

SM3_VECTOR inline __m128i P1x4(__m128i x) { return Xor3(x, Rotl128(x, 15), Rotl128(x, 23)); }

// The same parts four words a vector, the last four vectors kept in
// registers.  Word j + 3 needs word j of the same part: it is computed
// without it and then corrected, P1 being linear.
struct VectorExpansion {
  VectorExpansion(const BYTE* b, Expanded& e) : block(b), x(e) {}

  const BYTE* block;
  Expanded& x;
  __m128i q[4];  // W(j-16..j-13), W(j-12..j-9), W(j-8..j-5), W(j-4..j-1)

  // Part j: the block at j = 0, four words at each j = 4k up to 52, the last
  // W' at 56.
  template <int j>
  SM3_VECTOR void Part() {
    if constexpr (j == 0) {
      const __m128i swap = _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
      for (int i = 0; i < 4; ++i) {
        q[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i)), swap);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(x.w + 4 * i), q[i]);
      }
    } else if constexpr (j % 4 == 0 && j <= 52) {
      // Words j + 12 to j + 15.
      const __m128i w9 = _mm_alignr_epi8(q[2], q[1], 12);
      const __m128i w13 = _mm_alignr_epi8(q[1], q[0], 12);
      const __m128i w6 = _mm_alignr_epi8(q[3], q[2], 8);
      const __m128i w3 = _mm_srli_si128(q[3], 4);  // three words and 0
      __m128i r = Xor3(q[0], w9, Rotl128(w3, 15));
      r = Xor3(P1x4(r), Rotl128(w13, 7), w6);
      r = _mm_xor_si128(r, P1x4(Rotl128(_mm_slli_si128(r, 12), 15)));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(x.w + j + 12), r);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(x.wp + j - 4), _mm_xor_si128(q[0], q[1]));
      q[0] = q[1];
      q[1] = q[2];
      q[2] = q[3];
      q[3] = r;
    } else if constexpr (j == 56) {
      for (int i = 0; i < 3; ++i) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(x.wp + 52 + 4 * i), _mm_xor_si128(q[i], q[i + 1]));
      }
    }
  }
};

SM3_VECTOR void Compress(uint32_t v[8], const BYTE* data, size_t blocks) {
  CompressWith<VectorExpansion>(v, data, blocks);
}

}  // namespace SM3_VECTOR_NS
