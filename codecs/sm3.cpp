#include "codecs/sm3.h"

#include <array>
#include <cstring>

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

// The message expansion of word j (16 to 67).
inline uint32_t Expand(const uint32_t* w, int j) {
  return P1(w[j - 16] ^ w[j - 9] ^ Rotl(w[j - 3], 15)) ^ Rotl(w[j - 13], 7) ^ w[j - 6];
}

#define SM3_FF0(x, y, z) ((x) ^ (y) ^ (z))
#define SM3_GG0(x, y, z) ((x) ^ (y) ^ (z))
#define SM3_FF1(x, y, z) (((x) & (y)) | ((z) & ((x) | (y))))
#define SM3_GG1(x, y, z) ((z) ^ ((x) & ((y) ^ (z))))

// One round; the callers rename the eight words instead of moving them.
// Round j needs w[j + 4]: from round 12 on it is expanded here, between the
// rounds, rather than in a loop of its own before them.
#define SM3_ROUND(FF, GG, a, b, c, d, e, f, g, h, j)                    \
  do {                                                                 \
    if ((j) >= 12) w[(j) + 4] = Expand(w, (j) + 4);                    \
    const uint32_t a12 = Rotl(a, 12);                                  \
    const uint32_t ss1 = Rotl(a12 + (e) + kRoundConstants[j], 7);      \
    const uint32_t ss2 = ss1 ^ a12;                                    \
    const uint32_t tt1 = FF(a, b, c) + (d) + ss2 + (w[j] ^ w[(j) + 4]); \
    const uint32_t tt2 = GG(e, f, g) + (h) + ss1 + w[j];               \
    b = Rotl(b, 9);                                                    \
    d = tt1;                                                           \
    f = Rotl(f, 19);                                                   \
    h = P0(tt2);                                                       \
  } while (0)

#define SM3_EIGHT_ROUNDS(FF, GG, j)                          \
  SM3_ROUND(FF, GG, a, b, c, d, e, f, g, h, (j));            \
  SM3_ROUND(FF, GG, d, a, b, c, h, e, f, g, (j) + 1);        \
  SM3_ROUND(FF, GG, c, d, a, b, g, h, e, f, (j) + 2);        \
  SM3_ROUND(FF, GG, b, c, d, a, f, g, h, e, (j) + 3);        \
  SM3_ROUND(FF, GG, a, b, c, d, e, f, g, h, (j) + 4);        \
  SM3_ROUND(FF, GG, d, a, b, c, h, e, f, g, (j) + 5);        \
  SM3_ROUND(FF, GG, c, d, a, b, g, h, e, f, (j) + 6);        \
  SM3_ROUND(FF, GG, b, c, d, a, f, g, h, e, (j) + 7)

// Rotations without a copy (rorx) make the rounds about a tenth faster
// where the processor has them.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define SM3_TARGETS __attribute__((target_clones("bmi2", "default")))
#else
#define SM3_TARGETS
#endif

// v = CF(v, block) for each 64-byte block.
SM3_TARGETS void CompressBlocks(uint32_t v[8], const BYTE* data, size_t blocks) {
  for (; blocks; --blocks, data += 64) {
    uint32_t w[68];
    for (int j = 0; j < 16; ++j) w[j] = LoadBe(data + 4 * j);
    uint32_t a = v[0], b = v[1], c = v[2], d = v[3], e = v[4], f = v[5], g = v[6], h = v[7];
    SM3_EIGHT_ROUNDS(SM3_FF0, SM3_GG0, 0);
    SM3_EIGHT_ROUNDS(SM3_FF0, SM3_GG0, 8);
    SM3_EIGHT_ROUNDS(SM3_FF1, SM3_GG1, 16);
    SM3_EIGHT_ROUNDS(SM3_FF1, SM3_GG1, 24);
    SM3_EIGHT_ROUNDS(SM3_FF1, SM3_GG1, 32);
    SM3_EIGHT_ROUNDS(SM3_FF1, SM3_GG1, 40);
    SM3_EIGHT_ROUNDS(SM3_FF1, SM3_GG1, 48);
    SM3_EIGHT_ROUNDS(SM3_FF1, SM3_GG1, 56);
    v[0] ^= a;
    v[1] ^= b;
    v[2] ^= c;
    v[3] ^= d;
    v[4] ^= e;
    v[5] ^= f;
    v[6] ^= g;
    v[7] ^= h;
  }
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
