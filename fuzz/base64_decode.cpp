// CBase64Coder: decoding any bytes never fails or overruns (3 bytes at
// most for each group of 4, a partial group too) and gives the same bytes,
// zero tails included, with the vector work loops as with the portable
// ones; encoding the input and decoding the text gives the input back.
#include <cstdlib>
#include <cstring>

#include "codecs/base64.h"
#include "codecs/base64_kernels.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  CBase64Coder coder;
  coder.Decode(data, static_cast<DWORD>(size));
  if (coder.DecodedLength() > (size + 3) / 4 * 3) std::abort();  // a partial group gives 3 bytes

  CBase64Coder portable(base64::PortableKernels());
  portable.Decode(data, static_cast<DWORD>(size));
  const size_t capacity = ((size >> 12) + 1) << 12;
  if (portable.DecodedLength() != coder.DecodedLength() ||
      std::memcmp(portable.DecodedData(), coder.DecodedData(), capacity) != 0 ||
      std::memcmp(portable.EncodedText(), coder.EncodedText(), capacity) != 0) {
    std::abort();
  }

  CBase64Coder text;
  text.Encode(data, static_cast<DWORD>(size));
  CBase64Coder back;
  back.Decode(text.EncodedText());
  if (back.DecodedLength() != size || (size && std::memcmp(back.DecodedData(), data, size) != 0)) std::abort();
  return 0;
}
