#include "codecs/base64.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "codecs/base64_kernels.h"

namespace base64 {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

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

size_t PortableEncode(const BYTE* data, size_t len, BYTE* copy, char* text) {
  if (len) std::memcpy(copy, data, len);
  return EncodeGroups(copy, len, text);
}

Progress PortableDecode(const BYTE* text, size_t len, BYTE* kept, BYTE* out) {
  Progress progress{StripLayout(text, len, kept), 0, 0};
  DecodeGroups(kept, progress.groupsEnd, progress.kept, out, progress.written);
  return progress;
}

}  // namespace

void FreeBuffer::operator()(void* p) const { std::free(p); }

BYTE DecodedValue(BYTE c) { return kDecode.value[c]; }

size_t StripLayout(const BYTE* in, size_t n, BYTE* __restrict out) {
  size_t kept = 0;
  size_t i = 0;
  // Eight bytes at a time while none of them is below 33 (every dropped
  // character is).
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, in + i, 8);
    if ((word - 33 * kOnes) & ~word & (0x80 * kOnes)) {
      for (size_t j = i; j < i + 8; ++j) {
        out[kept] = in[j];
        kept += kDrop.keep[in[j]];
      }
    } else {
      std::memcpy(out + kept, &word, 8);
      kept += 8;
    }
  }
  for (; i < n; ++i) {
    out[kept] = in[i];
    kept += kDrop.keep[in[i]];
  }
  return kept;
}

void DecodeGroups(const BYTE* __restrict in, size_t& p, size_t end, BYTE* __restrict out, size_t& o) {
  // Groups are decoded two at a time into a word whose eight bytes are
  // stored, the last two overwritten by the next store.
  const auto group = [&](size_t at) -> uint64_t {
    return kDecode.share[0][in[at]] | kDecode.share[1][in[at + 1]] | kDecode.share[2][in[at + 2]] |
           kDecode.share[3][in[at + 3]];
  };
  for (; p + 8 < end; p += 8) {
    uint64_t word = group(p) | (group(p + 4) << 24);
    if constexpr (std::endian::native == std::endian::big) word = __builtin_bswap64(word);
    std::memcpy(out + o, &word, 8);
    o += 6;
  }
  for (; p + 4 < end; p += 4) {
    const uint64_t word = group(p);
    for (int k = 0; k < 3; ++k) out[o + k] = static_cast<BYTE>(word >> (8 * k));
    o += 3;
  }
}

size_t EncodeGroups(const BYTE* __restrict in, size_t len, char* __restrict out) {
  size_t pos = 0;
  size_t o = 0;
  for (; pos + 3 <= len; pos += 3) {
    const uint32_t bits = (uint32_t{in[pos]} << 16) | (uint32_t{in[pos + 1]} << 8) | in[pos + 2];
    std::memcpy(out + o, kPairs.pair[bits >> 12], 2);
    std::memcpy(out + o + 2, kPairs.pair[bits & 0xFFF], 2);
    o += 4;
  }
  const size_t rest = len - pos;
  if (rest) {
    const uint32_t bits = (uint32_t{in[pos]} << 16) | (rest == 2 ? uint32_t{in[pos + 1]} << 8 : 0);
    out[o++] = kAlphabet[(bits >> 18) & 63];
    out[o++] = kAlphabet[(bits >> 12) & 63];
    out[o++] = rest == 2 ? kAlphabet[(bits >> 6) & 63] : '=';
    out[o++] = '=';
  }
  return o;
}

const Kernels& PortableKernels() {
  static constexpr Kernels kPortable{PortableEncode, PortableDecode};
  return kPortable;
}

const Kernels& BestKernels() {
  static const Kernels& best = Avx2Kernels() ? *Avx2Kernels() : PortableKernels();
  return best;
}

}  // namespace base64

namespace {

// The next multiple of 4096 strictly above n.
constexpr size_t GrownCapacity(size_t n) { return ((n >> 12) + 1) << 12; }

// Buffers start on a cache line, so whole-block vector stores split none.
constexpr size_t kBufferAlignment = 64;

template <typename T>
void Grow(std::unique_ptr<T[], base64::FreeBuffer>& buffer, size_t& capacity, size_t& dirty, size_t n) {
  if (capacity >= n && buffer) return;
  const size_t grown = GrownCapacity(n);
  buffer.reset();
  void* memory = std::aligned_alloc(kBufferAlignment, grown);
  if (!memory) throw std::bad_alloc();
  buffer.reset(static_cast<T*>(memory));
  capacity = grown;
  dirty = grown;  // whatever the allocator left there
}

// The last group writes all three bytes and counts those before padding;
// positions past the kept text read its zero tail, whose value is 254.
size_t DecodeLastGroup(const BYTE* in, BYTE* out) {
  BYTE c[4];
  for (int k = 0; k < 4; ++k) c[k] = base64::DecodedValue(in[k]);
  size_t count = 3;
  if (c[2] == base64::kPadding) {
    c[2] = c[3] = 0;
    count = 1;
  } else if (c[3] == base64::kPadding) {
    c[3] = 0;
    count = 2;
  }
  out[0] = static_cast<BYTE>((c[0] << 2) | ((c[1] >> 4) & 3));
  out[1] = static_cast<BYTE>((c[1] << 4) | ((c[2] >> 2) & 15));
  out[2] = static_cast<BYTE>((c[2] << 6) | (c[3] & 63));
  return count;
}

}  // namespace

CBase64Coder::CBase64Coder() : CBase64Coder(base64::BestKernels()) {}

CBase64Coder::CBase64Coder(const base64::Kernels& kernels) : m_kernels(kernels) {}

BYTE* CBase64Coder::EmptyBytes() {
  static BYTE empty[4] = {};
  return empty;
}

char* CBase64Coder::EmptyText() {
  static char empty[4] = {};
  return empty;
}

void CBase64Coder::AllocEncoded(size_t n) {
  Grow(m_pEncoded, m_nEncodedCapacity, m_nEncodedDirty, n);
  m_nEncodedLength = 0;
}

void CBase64Coder::AllocDecoded(size_t n) {
  Grow(m_pDecoded, m_nDecodedCapacity, m_nDecodedDirty, n);
  m_nDecodedLength = 0;
}

// Every byte after a side's data, up to its capacity, is zero; only the
// bytes written since the last clearing need it.
void CBase64Coder::ZeroEncodedTail() {
  if (m_nEncodedDirty > m_nEncodedLength) {
    std::memset(m_pEncoded.get() + m_nEncodedLength, 0, m_nEncodedDirty - m_nEncodedLength);
  }
  m_nEncodedDirty = m_nEncodedLength;
}

void CBase64Coder::ZeroDecodedTail() {
  if (m_nDecodedDirty > m_nDecodedLength) {
    std::memset(m_pDecoded.get() + m_nDecodedLength, 0, m_nDecodedDirty - m_nDecodedLength);
  }
  m_nDecodedDirty = m_nDecodedLength;
}

// Input that lies in one of the coder's own buffers is copied out first:
// the work loops write those buffers while they read.
bool CBase64Coder::Owns(const BYTE* p, size_t len) const {
  const auto inside = [p, len](const void* buffer, size_t capacity) {
    const auto at = reinterpret_cast<uintptr_t>(p), start = reinterpret_cast<uintptr_t>(buffer);
    return buffer && at < start + capacity && start < at + len;
  };
  return len && (inside(m_pDecoded.get(), m_nDecodedCapacity) || inside(m_pEncoded.get(), m_nEncodedCapacity));
}

void CBase64Coder::Encode(const BYTE* data, DWORD len) {
  if (!data) len = 0;
  std::vector<BYTE> own;
  if (Owns(data, len)) {
    own.assign(data, data + len);
    data = own.data();
  }
  AllocDecoded(len);
  AllocEncoded(2 * static_cast<size_t>(len));
  const size_t written = m_kernels.encode(data, len, m_pDecoded.get(), m_pEncoded.get());
  m_nDecodedLength = len;
  m_nEncodedLength = static_cast<DWORD>(written);
  m_nDecodedDirty = std::max<size_t>(m_nDecodedDirty, len);
  m_nEncodedDirty = std::max(m_nEncodedDirty, written);
  ZeroDecodedTail();
  ZeroEncodedTail();
}

void CBase64Coder::Decode(const BYTE* text, DWORD len) {
  if (!text) len = 0;
  std::vector<BYTE> own;
  if (Owns(text, len)) {
    own.assign(text, text + len);
    text = own.data();
  }
  // The binary side's capacity is chosen by the raw length, not the kept one.
  AllocEncoded(len);
  AllocDecoded(len);
  BYTE* kept = reinterpret_cast<BYTE*>(m_pEncoded.get());
  BYTE* out = m_pDecoded.get();
  base64::Progress progress = m_kernels.decode(text, len, kept, out);
  m_nEncodedLength = static_cast<DWORD>(progress.kept);
  m_nEncodedDirty = std::max(m_nEncodedDirty, std::min(m_nEncodedCapacity, progress.kept + 1));
  ZeroEncodedTail();
  base64::DecodeGroups(kept, progress.groupsEnd, progress.kept, out, progress.written);
  m_nDecodedLength = static_cast<DWORD>(progress.written);
  m_nDecodedDirty = std::max(m_nDecodedDirty, std::min(m_nDecodedCapacity, progress.written + 8));
  ZeroDecodedTail();
  if (progress.groupsEnd < progress.kept) {
    m_nDecodedLength += static_cast<DWORD>(DecodeLastGroup(kept + progress.groupsEnd, out + progress.written));
    m_nDecodedDirty = progress.written + 3;
  }
}

void CBase64Coder::Decode(const char* text) {
  if (!text) return;
  Decode(reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(std::strlen(text)));
}
