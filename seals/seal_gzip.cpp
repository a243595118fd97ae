#include "seals/seal_gzip.h"

#include <new>

#include "codecs/little_endian.h"

int GzipCompressToGlobal(const BYTE* data, int len, std::vector<BYTE>& out, int* outLen) {
  out.clear();
  try {
    CGzipCompressor gz(data, len);
    if (gz.Buffer()) out.assign(gz.Buffer(), gz.Buffer() + gz.Length());
  } catch (const std::bad_alloc&) {
    out.clear();
  }
  if (outLen) *outLen = static_cast<int>(out.size());
  return 0;
}

int GzipDecompressToGlobal(const BYTE* data, int len, std::vector<BYTE>& out, int* outLen, size_t maxOutput,
                           int* membersLen) {
  out.assign(1, 0);
  int members = 0;
  if (data && len == 0) {
    len = static_cast<int>(Le32(data));
    data += 4;
  }
  if (data && len > 0) {
    try {
      CGzipDecompressor gz(data, static_cast<unsigned>(len), maxOutput);
      out.assign(gz.Buffer(), gz.Buffer() + gz.Length() + 1);
      members = gz.MembersLength();
    } catch (const std::bad_alloc&) {
      out.assign(1, 0);
      members = 0;
    }
  }
  if (outLen) *outLen = static_cast<int>(out.size() - 1);
  if (membersLen) *membersLen = members;
  return 0;
}
