#include <zlib.h>

#include <cstring>

#include "codecs/gzip.h"

namespace {

// ID1 ID2, deflate, no flags, no time, no extra flags, OS 0.
constexpr BYTE kHeader[10] = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 0};

void AppendLe32(std::vector<BYTE>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
}

}  // namespace

CGzipCompressor::CGzipCompressor(const BYTE* data, int len) {
  if (!data || len < -1) return;
  const size_t size = len == -1 ? std::strlen(reinterpret_cast<const char*>(data)) : static_cast<size_t>(len);
  m_haveBuffer = true;

  z_stream stream{};
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
  const uLong bound = deflateBound(&stream, static_cast<uLong>(size));
  m_result.assign(kHeader, kHeader + sizeof kHeader);
  m_result.resize(sizeof kHeader + bound);

  stream.next_in = const_cast<Bytef*>(data);
  stream.avail_in = static_cast<uInt>(size);
  stream.next_out = m_result.data() + sizeof kHeader;
  stream.avail_out = static_cast<uInt>(bound);
  int status = deflate(&stream, Z_NO_FLUSH);
  if (status == Z_OK) status = deflate(&stream, Z_FINISH);
  m_result.resize(sizeof kHeader + stream.total_out);
  deflateEnd(&stream);
  if (status != Z_STREAM_END) return;  // no trailer for a stream that did not finish

  AppendLe32(m_result, static_cast<uint32_t>(crc32_z(0, data, size)));
  AppendLe32(m_result, static_cast<uint32_t>(size));
}
