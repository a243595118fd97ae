// CBase64Coder: decoding any bytes never fails or overruns (3 bytes at
// most for each group of 4, a partial group too); encoding the input and
// decoding the text gives the input back.
#include <cstdlib>
#include <cstring>

#include "codecs/base64.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  CBase64Coder coder;
  coder.Decode(data, static_cast<DWORD>(size));
  if (coder.DecodedLength() > (size + 3) / 4 * 3) std::abort();  // a partial group gives 3 bytes

  CBase64Coder text;
  text.Encode(data, static_cast<DWORD>(size));
  CBase64Coder back;
  back.Decode(text.EncodedText());
  if (back.DecodedLength() != size || (size && std::memcmp(back.DecodedData(), data, size) != 0)) std::abort();
  return 0;
}
