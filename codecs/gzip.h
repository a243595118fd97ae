// gzip in memory: one gzip member (RFC 1952) over zlib's raw deflate, with
// the header and trailer written and checked here.  The work is done in the
// constructors; the caller reads the result from the object.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/win32/types.h"

class CGzipCompressor {
 public:
  // len -1: data is a NUL-terminated text.  NULL data (or a length below -1)
  // gives no buffer.
  CGzipCompressor(const BYTE* data, int len);

  const BYTE* Buffer() const { return m_haveBuffer ? m_result.data() : nullptr; }
  int Length() const { return static_cast<int>(m_result.size()); }

 private:
  std::vector<BYTE> m_result;
  bool m_haveBuffer = false;
};

// How a decompression ended.
enum class GzipStatus {
  kOk,          // every member whole, CRC-32 and length as stored
  kCopied,      // bytes without the gzip magic (all input, or after a member) copied as they are
  kBadHeader,   // a method other than deflate or reserved flag bits
  kCorrupt,     // compressed data that does not inflate
  kBadTrailer,  // the CRC-32 or length of a member differs from its trailer
  kTruncated,   // the input ends inside a header, compressed data or trailer
  kTooLarge,    // the output would pass the caller's limit
  kNoStream,    // zlib could not start or ran out of memory
};

class CGzipDecompressor {
 public:
  static constexpr size_t kDefaultMaxOutput = size_t{64} << 20;

  // Output stops at maxOutput bytes (kTooLarge).  NULL gz gives no buffer.
  CGzipDecompressor(const BYTE* gz, unsigned len, size_t maxOutput = kDefaultMaxOutput);

  // The output, always followed by a zero byte.
  const BYTE* Buffer() const { return m_haveBuffer ? m_result.data() : nullptr; }
  int Length() const { return static_cast<int>(m_result.size() - 1); }
  GzipStatus Status() const { return m_status; }
  // The input was gzip and came out whole and checked.
  bool Ok() const { return m_status == GzipStatus::kOk; }
  // Bytes of the output that came from gzip members; bytes copied after
  // them follow (0 when the input was not gzip at all).
  int MembersLength() const { return m_copied ? static_cast<int>(m_copiedFrom) : Length(); }

 private:
  void Decompress(const BYTE* gz, size_t len);
  void Append(const BYTE* data, size_t n);
  void Fail(GzipStatus status);

  std::vector<BYTE> m_result;  // output and a terminating zero
  bool m_haveBuffer = false;
  size_t m_maxOutput;
  GzipStatus m_status = GzipStatus::kOk;
  bool m_copied = false;
  size_t m_copiedFrom = 0;  // output length where the copied bytes begin
};
