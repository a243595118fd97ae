#include <zlib.h>

#include <algorithm>
#include <climits>
#include <memory>

#include "codecs/gzip.h"
#include "codecs/little_endian.h"

namespace {

constexpr size_t kPiece = 16384;

enum HeaderFlag : BYTE { kFhcrc = 2, kFextra = 4, kFname = 8, kFcomment = 16, kReserved = 0xE0 };

bool IsGzipMagic(const BYTE* p, size_t left) { return left >= 2 && p[0] == 0x1F && p[1] == 0x8B; }

// The length of the header at p, or the status that stops the read.
GzipStatus HeaderLength(const BYTE* p, size_t left, size_t& length) {
  if (left < 10) return GzipStatus::kTruncated;
  const BYTE flags = p[3];
  if (p[2] != Z_DEFLATED || (flags & kReserved)) return GzipStatus::kBadHeader;
  size_t at = 10;
  if (flags & kFextra) {
    if (left - at < 2) return GzipStatus::kTruncated;
    const size_t extra = p[at] | (size_t{p[at + 1]} << 8);
    at += 2;
    if (left - at < extra) return GzipStatus::kTruncated;
    at += extra;
  }
  for (BYTE zeroEnded : {kFname, kFcomment}) {
    if (!(flags & zeroEnded)) continue;
    const BYTE* end = std::find(p + at, p + left, BYTE{0});
    if (end == p + left) return GzipStatus::kTruncated;
    at = static_cast<size_t>(end - p) + 1;
  }
  if (flags & kFhcrc) {
    if (left - at < 2) return GzipStatus::kTruncated;
    at += 2;
  }
  length = at;
  return GzipStatus::kOk;
}

struct InflateEnd {
  void operator()(z_stream* stream) const { inflateEnd(stream); }
};

}  // namespace

CGzipDecompressor::CGzipDecompressor(const BYTE* gz, unsigned len, size_t maxOutput)
    : m_result(1, 0), m_maxOutput(std::min<size_t>(maxOutput, INT_MAX - 1)) {
  if (!gz) {
    m_status = GzipStatus::kCopied;
    return;
  }
  m_haveBuffer = true;
  Decompress(gz, len);
}

void CGzipDecompressor::Fail(GzipStatus status) {
  if (m_status == GzipStatus::kOk || m_status == GzipStatus::kCopied) m_status = status;
}

// Appends up to the output limit; kTooLarge when n bytes do not fit.
void CGzipDecompressor::Append(const BYTE* data, size_t n) {
  const size_t room = m_maxOutput - Length();
  if (n > room) {
    n = room;
    Fail(GzipStatus::kTooLarge);
  }
  m_result.insert(m_result.end() - 1, data, data + n);
}

void CGzipDecompressor::Decompress(const BYTE* gz, size_t len) {
  z_stream stream{};
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
    m_status = GzipStatus::kNoStream;
    return;
  }
  std::unique_ptr<z_stream, InflateEnd> guard(&stream);
  std::vector<BYTE> piece(kPiece);

  size_t at = 0;
  bool first = true;
  while (at < len || first) {
    if (!IsGzipMagic(gz + at, len - at)) {
      m_status = GzipStatus::kCopied;
      m_copied = true;
      m_copiedFrom = static_cast<size_t>(Length());
      Append(gz + at, len - at);
      return;
    }
    first = false;
    size_t header = 0;
    if (GzipStatus s = HeaderLength(gz + at, len - at, header); s != GzipStatus::kOk) return Fail(s);
    at += header;

    // The member's compressed data, in pieces of output.
    inflateReset(&stream);
    uint32_t crc = 0;
    size_t produced = 0;
    for (;;) {
      const size_t left = len - at;
      stream.next_in = const_cast<Bytef*>(gz + at);
      stream.avail_in = static_cast<uInt>(std::min<size_t>(left, UINT_MAX));
      stream.next_out = piece.data();
      stream.avail_out = static_cast<uInt>(piece.size());
      const int status = inflate(&stream, Z_NO_FLUSH);
      at += static_cast<size_t>(stream.next_in - (gz + at));
      const size_t n = piece.size() - stream.avail_out;
      crc = static_cast<uint32_t>(crc32_z(crc, piece.data(), n));
      produced += n;
      Append(piece.data(), n);
      if (m_status == GzipStatus::kTooLarge) return;
      if (status == Z_STREAM_END) break;
      if (status == Z_BUF_ERROR || (status == Z_OK && at == len && stream.avail_out != 0)) {
        return Fail(GzipStatus::kTruncated);
      }
      if (status == Z_MEM_ERROR) return Fail(GzipStatus::kNoStream);
      if (status != Z_OK) return Fail(GzipStatus::kCorrupt);
    }

    if (len - at < 8) return Fail(GzipStatus::kTruncated);
    if (Le32(gz + at) != crc) return Fail(GzipStatus::kBadTrailer);
    if (Le32(gz + at + 4) != static_cast<uint32_t>(produced)) Fail(GzipStatus::kBadTrailer);
    at += 8;
  }
}
