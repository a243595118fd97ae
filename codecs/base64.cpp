#include "codecs/base64.h"

#include <cstring>

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr BYTE kNotInAlphabet = 254;
constexpr BYTE kPadding = 255;

// Process-wide decode table: alphabet characters (also with bit 7 set) give
// their index, "=" (also with bit 7 set) the padding mark, all else 254.
struct DecodeTable {
  BYTE value[256];
  constexpr DecodeTable() : value() {
    for (int i = 0; i < 256; ++i) value[i] = kNotInAlphabet;
    for (int i = 0; i < 64; ++i) {
      auto c = static_cast<unsigned char>(kAlphabet[i]);
      value[c] = static_cast<BYTE>(i);
      value[c + 128] = static_cast<BYTE>(i);
    }
    value['='] = kPadding;
    value['=' + 128] = kPadding;
  }
};
constexpr DecodeTable kDecode;

// Layout characters dropped from the decoder's input: bytes 7 to 13 and space.
constexpr bool IsBadMimeChar(BYTE c) { return (c >= 7 && c <= 13) || c == ' '; }

// The next multiple of 4096 strictly above n.
constexpr size_t GrownCapacity(size_t n) { return ((n >> 12) + 1) << 12; }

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
  std::memset(m_pEncoded.get(), 0, m_nEncodedCapacity);
  m_nEncodedLength = 0;
}

void CBase64Coder::AllocDecoded(size_t n) {
  if (m_nDecodedCapacity < n || !m_pDecoded) {
    size_t capacity = GrownCapacity(n);
    m_pDecoded.reset();
    m_pDecoded.reset(new BYTE[capacity]);
    m_nDecodedCapacity = capacity;
  }
  std::memset(m_pDecoded.get(), 0, m_nDecodedCapacity);
  m_nDecodedLength = 0;
}

void CBase64Coder::SetEncoded(const BYTE* text, DWORD n) {
  AllocEncoded(n);
  char* out = m_pEncoded.get();
  DWORD kept = 0;
  for (DWORD i = 0; i < n; ++i) {
    if (!IsBadMimeChar(text[i])) out[kept++] = static_cast<char>(text[i]);
  }
  m_nEncodedLength = kept;
}

void CBase64Coder::SetDecoded(const BYTE* data, DWORD n) {
  AllocDecoded(n);
  if (n) std::memcpy(m_pDecoded.get(), data, n);
  m_nDecodedLength = n;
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
    uint32_t bits = (uint32_t{in[pos]} << 16) | (uint32_t{in[pos + 1]} << 8) | in[pos + 2];
    out[o++] = kAlphabet[(bits >> 18) & 63];
    out[o++] = kAlphabet[(bits >> 12) & 63];
    out[o++] = kAlphabet[(bits >> 6) & 63];
    out[o++] = kAlphabet[bits & 63];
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
}

void CBase64Coder::Decode(const BYTE* text, DWORD len) {
  if (!text) len = 0;
  SetEncoded(text, len);
  AllocDecoded(len);
  const auto* in = reinterpret_cast<const BYTE*>(m_pEncoded.get());
  BYTE* out = m_pDecoded.get();
  const size_t kept = m_nEncodedLength;
  size_t p = 0;
  size_t o = 0;
  for (; p + 4 < kept; p += 4) {
    const BYTE c[4] = {kDecode.value[in[p]], kDecode.value[in[p + 1]], kDecode.value[in[p + 2]],
                       kDecode.value[in[p + 3]]};
    DecodeGroup(c, out + o);
    o += 3;
  }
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
    o += count;
  }
  m_nDecodedLength = static_cast<DWORD>(o);
}

void CBase64Coder::Decode(const char* text) {
  if (!text) return;
  Decode(reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(std::strlen(text)));
}
