#include "codecs/base64.h"

#include <bit>
#include <cstring>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr BYTE kNotInAlphabet = 254;
constexpr BYTE kPadding = 255;

// Process-wide decode table: alphabet characters (also with bit 7 set) give
// their index, "=" (also with bit 7 set) the padding mark, all else 254.
struct DecodeTable {
  BYTE value[256];
  // Each character's share of the three bytes of its group, by its place in
  // the group, laid out as a little-endian word.
  uint32_t share[4][256];
  constexpr DecodeTable() : value(), share() {
    for (int i = 0; i < 256; ++i) value[i] = kNotInAlphabet;
    for (int i = 0; i < 64; ++i) {
      auto c = static_cast<unsigned char>(kAlphabet[i]);
      value[c] = static_cast<BYTE>(i);
      value[c + 128] = static_cast<BYTE>(i);
    }
    value['='] = kPadding;
    value['=' + 128] = kPadding;
    for (int i = 0; i < 256; ++i) {
      const uint32_t d = value[i];
      share[0][i] = (d << 2) & 0xFF;
      share[1][i] = ((d >> 4) & 3) | (((d << 4) & 0xFF) << 8);
      share[2][i] = (((d >> 2) & 15) << 8) | (((d << 6) & 0xFF) << 16);
      share[3][i] = (d & 63) << 16;
    }
  }
};
constexpr DecodeTable kDecode;

// Two alphabet characters for each 12-bit value.
struct PairTable {
  char pair[4096][2];
  constexpr PairTable() : pair() {
    for (int i = 0; i < 4096; ++i) {
      pair[i][0] = kAlphabet[i >> 6];
      pair[i][1] = kAlphabet[i & 63];
    }
  }
};
constexpr PairTable kPairs;

// Layout characters dropped from the decoder's input: bytes 7 to 13 and space.
struct DropTable {
  BYTE keep[256];
  constexpr DropTable() : keep() {
    for (int i = 0; i < 256; ++i) keep[i] = ((i >= 7 && i <= 13) || i == ' ') ? 0 : 1;
  }
};
constexpr DropTable kDrop;

// The next multiple of 4096 strictly above n.
constexpr size_t GrownCapacity(size_t n) { return ((n >> 12) + 1) << 12; }

// The three bytes of a group of four table values, each kept to 8 bits.
inline void DecodeGroup(const BYTE c[4], BYTE* out) {
  out[0] = static_cast<BYTE>((c[0] << 2) | ((c[1] >> 4) & 3));
  out[1] = static_cast<BYTE>((c[1] << 4) | ((c[2] >> 2) & 15));
  out[2] = static_cast<BYTE>((c[2] << 6) | (c[3] & 63));
}

}  // namespace

BYTE* CBase64Coder::EmptyBytes() {
  static BYTE empty[4] = {};
  return empty;
}

char* CBase64Coder::EmptyText() {
  static char empty[4] = {};
  return empty;
}

void CBase64Coder::AllocEncoded(size_t n) {
  if (m_nEncodedCapacity < n || !m_pEncoded) {
    size_t capacity = GrownCapacity(n);
    m_pEncoded.reset();
    m_pEncoded.reset(new char[capacity]);
    m_nEncodedCapacity = capacity;
  }
  m_nEncodedLength = 0;
}

void CBase64Coder::AllocDecoded(size_t n) {
  if (m_nDecodedCapacity < n || !m_pDecoded) {
    size_t capacity = GrownCapacity(n);
    m_pDecoded.reset();
    m_pDecoded.reset(new BYTE[capacity]);
    m_nDecodedCapacity = capacity;
  }
  m_nDecodedLength = 0;
}

// Every byte after a side's data, up to its capacity, is zero.
void CBase64Coder::ZeroEncodedTail() {
  std::memset(m_pEncoded.get() + m_nEncodedLength, 0, m_nEncodedCapacity - m_nEncodedLength);
}

void CBase64Coder::ZeroDecodedTail() {
  std::memset(m_pDecoded.get() + m_nDecodedLength, 0, m_nDecodedCapacity - m_nDecodedLength);
}

void CBase64Coder::SetEncoded(const BYTE* text, DWORD n) {
  AllocEncoded(n);
  char* __restrict out = m_pEncoded.get();
  DWORD kept = 0;
  DWORD i = 0;
  // Eight bytes at a time while none of them is below 33 (every dropped
  // character is).
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, text + i, 8);
    if ((word - 33 * kOnes) & ~word & (0x80 * kOnes)) {
      for (DWORD j = i; j < i + 8; ++j) {
        out[kept] = static_cast<char>(text[j]);
        kept += kDrop.keep[text[j]];
      }
    } else {
      std::memcpy(out + kept, &word, 8);
      kept += 8;
    }
  }
  for (; i < n; ++i) {
    out[kept] = static_cast<char>(text[i]);
    kept += kDrop.keep[text[i]];
  }
  m_nEncodedLength = kept;
  ZeroEncodedTail();
}

void CBase64Coder::SetDecoded(const BYTE* data, DWORD n) {
  AllocDecoded(n);
  if (n) std::memcpy(m_pDecoded.get(), data, n);
  m_nDecodedLength = n;
  ZeroDecodedTail();
}

void CBase64Coder::Encode(const BYTE* data, DWORD len) {
  if (!data) len = 0;
  SetDecoded(data, len);
  AllocEncoded(2 * static_cast<size_t>(len));
  const BYTE* in = m_pDecoded.get();
  char* out = m_pEncoded.get();
  size_t pos = 0;
  size_t o = 0;
  for (; pos + 3 <= len; pos += 3) {
    const uint32_t bits = (uint32_t{in[pos]} << 16) | (uint32_t{in[pos + 1]} << 8) | in[pos + 2];
    std::memcpy(out + o, kPairs.pair[bits >> 12], 2);
    std::memcpy(out + o + 2, kPairs.pair[bits & 0xFFF], 2);
    o += 4;
  }
  size_t rest = len - pos;
  if (rest) {
    BYTE group[3] = {in[pos], rest == 2 ? in[pos + 1] : BYTE{0}, 0};
    uint32_t bits = (uint32_t{group[0]} << 16) | (uint32_t{group[1]} << 8);
    out[o++] = kAlphabet[(bits >> 18) & 63];
    out[o++] = kAlphabet[(bits >> 12) & 63];
    out[o++] = rest == 2 ? kAlphabet[(bits >> 6) & 63] : '=';
    out[o++] = '=';
  }
  m_nEncodedLength = static_cast<DWORD>(o);
  ZeroEncodedTail();
}

void CBase64Coder::Decode(const BYTE* text, DWORD len) {
  if (!text) len = 0;
  SetEncoded(text, len);
  AllocDecoded(len);
  const BYTE* __restrict in = reinterpret_cast<const BYTE*>(m_pEncoded.get());
  BYTE* __restrict out = m_pDecoded.get();
  const size_t kept = m_nEncodedLength;
  size_t p = 0;
  size_t o = 0;
  // Groups are decoded two at a time into a word whose eight bytes are
  // stored, the last two overwritten by the next store; the buffer is larger
  // than the input, so there is room.
  const auto group = [&](size_t at) -> uint64_t {
    return kDecode.share[0][in[at]] | kDecode.share[1][in[at + 1]] | kDecode.share[2][in[at + 2]] |
           kDecode.share[3][in[at + 3]];
  };
  for (; p + 8 < kept; p += 8) {
    uint64_t word = group(p) | (group(p + 4) << 24);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    std::memcpy(out + o, &word, 8);
    o += 6;
  }
  for (; p + 4 < kept; p += 4) {
    const uint64_t word = group(p);
    for (int k = 0; k < 3; ++k) out[o + k] = static_cast<BYTE>(word >> (8 * k));
    o += 3;
  }
  m_nDecodedLength = static_cast<DWORD>(o);
  ZeroDecodedTail();
  // The last group writes all three bytes and counts those before padding.
  if (p < kept) {
    // Positions past the text read its zero tail, whose value is 254.
    BYTE c[4] = {kDecode.value[in[p]], kDecode.value[in[p + 1]], kDecode.value[in[p + 2]],
                 kDecode.value[in[p + 3]]};
    size_t count = 3;
    if (c[2] == kPadding) {
      c[2] = c[3] = 0;
      count = 1;
    } else if (c[3] == kPadding) {
      c[3] = 0;
      count = 2;
    }
    DecodeGroup(c, out + o);
    m_nDecodedLength += static_cast<DWORD>(count);
  }
}

void CBase64Coder::Decode(const char* text) {
  if (!text) return;
  Decode(reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(std::strlen(text)));
}
