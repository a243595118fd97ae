// CGzipDecompressor on any bytes, under an output limit: the output ends in
// a zero byte and stays within the limit; compressing the input and
// decompressing the member gives the input back.
#include <cstdlib>
#include <cstring>

#include "codecs/gzip.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  constexpr size_t kLimit = 1 << 20;
  CGzipDecompressor plain(data, static_cast<unsigned>(size), kLimit);
  if (!plain.Buffer() || plain.Buffer()[plain.Length()] != 0) std::abort();
  if (static_cast<size_t>(plain.Length()) > kLimit) std::abort();
  if (plain.Status() == GzipStatus::kOk && (size < 18 || data[0] != 0x1F)) std::abort();

  CGzipCompressor member(data, static_cast<int>(size));
  CGzipDecompressor back(member.Buffer(), static_cast<unsigned>(member.Length()));
  if (!back.Ok() || static_cast<size_t>(back.Length()) != size ||
      (size && std::memcmp(back.Buffer(), data, size) != 0)) {
    std::abort();
  }
  return 0;
}
