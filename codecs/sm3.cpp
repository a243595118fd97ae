#include "codecs/sm3.h"

#include "codecs/sm3_blocks.h"

#include <array>
#include <cstring>
#include <utility>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

namespace {

constexpr uint32_t Rotl(uint32_t x, int n) { return n % 32 == 0 ? x : (x << (n % 32)) | (x >> (32 - n % 32)); }

inline uint32_t LoadBe(const BYTE* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

inline void StoreBe(BYTE* p, uint32_t v) {
  p[0] = static_cast<BYTE>(v >> 24);
  p[1] = static_cast<BYTE>(v >> 16);
  p[2] = static_cast<BYTE>(v >> 8);
  p[3] = static_cast<BYTE>(v);
}

constexpr uint32_t kIv[8] = {0x7380166f, 0x4914b2b9, 0x172442d7, 0xda8a0600,
                             0xa96f30bc, 0x163138aa, 0xe38dee4d, 0xb0fb0e4e};

// T(j) rotated left by j, as each round adds it.
constexpr std::array<uint32_t, 64> kRoundConstants = [] {
  std::array<uint32_t, 64> k{};
  for (int j = 0; j < 64; ++j) k[j] = Rotl(j < 16 ? 0x79cc4519u : 0x7a879d8au, j);
  return k;
}();

inline uint32_t P0(uint32_t x) { return x ^ Rotl(x, 9) ^ Rotl(x, 17); }
inline uint32_t P1(uint32_t x) { return x ^ Rotl(x, 15) ^ Rotl(x, 23); }

// Keeps the compiler from regrouping a sum: the rounds add in the order
// that keeps their dependency chain shortest.
inline uint32_t Keep(uint32_t x) {
#if defined(__GNUC__)
  __asm__("" : "+r"(x));
#endif
  return x;
}

#define SM3_FF0(x, y, z) ((x) ^ (y) ^ (z))
#define SM3_GG0(x, y, z) ((x) ^ (y) ^ (z))
// Majority as a sum of disjoint terms: y ^ z and y & z are ready before x.
#define SM3_FF1(x, y, z) (((x) & ((y) ^ (z))) + ((y) & (z)))
#define SM3_GG1(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))

// One round; the callers rename the eight words instead of moving them.
// What waits for e is only "+ e, rotate, + (GG + (h + W)), P0": a12 + T(j)
// and the message terms are summed first, ss1 and ss2 join last.
#define SM3_ROUND(FF, GG, a, b, c, d, e, f, g, h, j)                    \
  do {                                                                  \
    const uint32_t a12 = Rotl(a, 12);                                   \
    const uint32_t ss1 = Rotl(Keep(a12 + kRoundConstants[j]) + (e), 7); \
    const uint32_t ss2 = ss1 ^ a12;                                     \
    const uint32_t tt1 = Keep(FF(a, b, c) + Keep((d) + wp[j])) + ss2;   \
    const uint32_t tt2 = Keep(GG(e, f, g) + Keep((h) + w[j])) + ss1;    \
    b = Rotl(b, 9);                                                     \
    d = tt1;                                                            \
    f = Rotl(f, 19);                                                    \
    h = P0(tt2);                                                        \
  } while (0)

// Four rounds, each followed by its part of the next block's expansion.
#define SM3_FOUR_ROUNDS(FF, GG, j)                    \
  SM3_ROUND(FF, GG, a, b, c, d, e, f, g, h, (j));     \
  next.template Part<(j)>();                          \
  SM3_ROUND(FF, GG, d, a, b, c, h, e, f, g, (j) + 1); \
  next.template Part<(j) + 1>();                      \
  SM3_ROUND(FF, GG, c, d, a, b, g, h, e, f, (j) + 2); \
  next.template Part<(j) + 2>();                      \
  SM3_ROUND(FF, GG, b, c, d, a, f, g, h, e, (j) + 3); \
  next.template Part<(j) + 3>()

// The expanded message of a block: W(0..67) and W'(j) = W(j) ^ W(j + 4).
struct Expanded {
  uint32_t w[68];
  uint32_t wp[64];
};

// v = CF(v) over the expanded message x, with part j (0-63) of the
// expansion of the next block after round j: the rounds wait on their
// chain and leave room for it.
template <typename Expansion>
[[gnu::always_inline]] inline void Rounds(uint32_t v[8], const Expanded& x, Expansion& next) {
  const uint32_t* w = x.w;
  const uint32_t* wp = x.wp;
  uint32_t a = v[0], b = v[1], c = v[2], d = v[3], e = v[4], f = v[5], g = v[6], h = v[7];
  SM3_FOUR_ROUNDS(SM3_FF0, SM3_GG0, 0);
  SM3_FOUR_ROUNDS(SM3_FF0, SM3_GG0, 4);
  SM3_FOUR_ROUNDS(SM3_FF0, SM3_GG0, 8);
  SM3_FOUR_ROUNDS(SM3_FF0, SM3_GG0, 12);
  SM3_FOUR_ROUNDS(SM3_FF1, SM3_GG1, 16);
  SM3_FOUR_ROUNDS(SM3_FF1, SM3_GG1, 20);
  SM3_FOUR_ROUNDS(SM3_FF1, SM3_GG1, 24);
  SM3_FOUR_ROUNDS(SM3_FF1, SM3_GG1, 28);
  SM3_FOUR_ROUNDS(SM3_FF1, SM3_GG1, 32);
  SM3_FOUR_ROUNDS(SM3_FF1, SM3_GG1, 36);
  SM3_FOUR_ROUNDS(SM3_FF1, SM3_GG1, 40);
  SM3_FOUR_ROUNDS(SM3_FF1, SM3_GG1, 44);
  SM3_FOUR_ROUNDS(SM3_FF1, SM3_GG1, 48);
  SM3_FOUR_ROUNDS(SM3_FF1, SM3_GG1, 52);
  SM3_FOUR_ROUNDS(SM3_FF1, SM3_GG1, 56);
  SM3_FOUR_ROUNDS(SM3_FF1, SM3_GG1, 60);
  v[0] ^= a;
  v[1] ^= b;
  v[2] ^= c;
  v[3] ^= d;
  v[4] ^= e;
  v[5] ^= f;
  v[6] ^= g;
  v[7] ^= h;
}

// The expansion of a block in 64 parts: part j loads the block (j = 0),
// expands W(j + 16) and sets W'(j).
struct PortableExpansion {
  const BYTE* block;
  Expanded& x;

  template <int j>
  [[gnu::always_inline]] void Part() {
    uint32_t* w = x.w;
    if constexpr (j == 0) {
      for (int i = 0; i < 16; ++i) w[i] = LoadBe(block + 4 * i);
    }
    if constexpr (j < 52) {
      w[j + 16] = P1(w[j] ^ w[j + 7] ^ Rotl(w[j + 13], 15)) ^ Rotl(w[j + 3], 7) ^ w[j + 10];
    }
    x.wp[j] = w[j] ^ w[j + 4];
  }
};

template <typename Expansion, int... j>
[[gnu::always_inline]] inline void ExpandWhole(Expansion& expansion, std::integer_sequence<int, j...>) {
  (expansion.template Part<j>(), ...);
}

// Expands the first block, then runs each block's rounds with the next
// block's expansion between them (the last block expands itself again,
// unused).
template <typename Expansion>
[[gnu::always_inline]] inline void CompressWith(uint32_t v[8], const BYTE* data, size_t blocks) {
  if (!blocks) return;
  Expanded x[2];
  Expansion first{data, x[0]};
  ExpandWhole(first, std::make_integer_sequence<int, 64>());
  for (size_t n = 0; n < blocks; ++n, data += 64) {
    Expansion next{n + 1 < blocks ? data + 64 : data, x[(n + 1) & 1]};
    Rounds(v, x[n & 1], next);
  }
}

void CompressPortable(uint32_t v[8], const BYTE* data, size_t blocks) {
  CompressWith<PortableExpansion>(v, data, blocks);
}

#if defined(__x86_64__) && defined(__GNUC__)
// The vector loop twice: with AVX2's shifts, and with AVX-512's rotate and
// three-way xor, whose shorter chain keeps the expansion ahead of the rounds
// where vector operations are slow to finish.
#define SM3_VECTOR __attribute__((target("avx2,bmi2")))
#define SM3_VECTOR_NS avx2
#include "codecs/sm3_vector_loop.h"
#undef SM3_VECTOR
#undef SM3_VECTOR_NS
#define SM3_VECTOR __attribute__((target("avx2,bmi2,avx512f,avx512vl")))
#define SM3_VECTOR_NS avx512
#define SM3_VECTOR_AVX512
#include "codecs/sm3_vector_loop.h"
#undef SM3_VECTOR
#undef SM3_VECTOR_NS
#undef SM3_VECTOR_AVX512
#endif

// v = CF(v, block) for each 64-byte block, by the fastest loop here.
void CompressBlocks(uint32_t v[8], const BYTE* data, size_t blocks) {
  static const sm3::CompressLoop loop = sm3::Avx512CompressLoop()   ? sm3::Avx512CompressLoop()
                                        : sm3::VectorCompressLoop() ? sm3::VectorCompressLoop()
                                                                    : sm3::PortableCompressLoop();
  loop(v, data, blocks);
}

// The one SM3 state of the process.
struct Sm3State {
  uint32_t v[8];
  BYTE block[64];
  unsigned fill;
  uint64_t bytes;
  uint32_t result[8];
};
Sm3State g_sm3;

}  // namespace

sm3::CompressLoop sm3::PortableCompressLoop() { return &CompressPortable; }

sm3::CompressLoop sm3::VectorCompressLoop() {
#if defined(__x86_64__) && defined(__GNUC__)
  static const bool have = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi2");
  }();
  if (have) return &avx2::Compress;
#endif
  return nullptr;
}

sm3::CompressLoop sm3::Avx512CompressLoop() {
#if defined(__x86_64__) && defined(__GNUC__)
  static const bool have = [] {
    __builtin_cpu_init();
    return VectorCompressLoop() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl");
  }();
  if (have) return &avx512::Compress;
#endif
  return nullptr;
}

int Sm3Compress(const uint32_t v[8], const BYTE block[64], uint32_t out[8]) {
  uint32_t state[8];
  std::memcpy(state, v, sizeof state);
  CompressBlocks(state, block, 1);
  std::memcpy(out, state, sizeof state);
  return 1;
}

void CSm3::Init() {
  std::memcpy(g_sm3.v, kIv, sizeof g_sm3.v);
  g_sm3.fill = 0;
  g_sm3.bytes = 0;
}

void CSm3::Update(const BYTE* data, unsigned len) {
  if (!data || !len) return;
  g_sm3.bytes += len;
  if (g_sm3.fill) {
    const unsigned take = len < 64 - g_sm3.fill ? len : 64 - g_sm3.fill;
    std::memcpy(g_sm3.block + g_sm3.fill, data, take);
    g_sm3.fill += take;
    data += take;
    len -= take;
    if (g_sm3.fill < 64) return;
    CompressBlocks(g_sm3.v, g_sm3.block, 1);
    g_sm3.fill = 0;
  }
  CompressBlocks(g_sm3.v, data, len / 64);
  g_sm3.fill = len & 63;
  std::memcpy(g_sm3.block, data + (len & ~63u), g_sm3.fill);
}

void CSm3::Final(uint32_t out[8]) {
  BYTE* block = g_sm3.block;
  unsigned fill = g_sm3.fill;
  block[fill++] = 0x80;
  if (fill > 56) {
    std::memset(block + fill, 0, 64 - fill);
    CompressBlocks(g_sm3.v, block, 1);
    fill = 0;
  }
  std::memset(block + fill, 0, 56 - fill);
  const uint64_t bits = g_sm3.bytes * 8;
  StoreBe(block + 56, static_cast<uint32_t>(bits >> 32));
  StoreBe(block + 60, static_cast<uint32_t>(bits));
  Sm3Compress(g_sm3.v, block, g_sm3.result);
  std::memcpy(out, g_sm3.result, sizeof g_sm3.result);
}

void CSm3::Digest(BYTE out[32]) {
  uint32_t words[8];
  Final(words);
  for (int i = 0; i < 8; ++i) StoreBe(out + 4 * i, words[i]);
}
