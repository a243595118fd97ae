#include "frame/export_args.h"

#include "codecs/base64.h"
#include "frame/last_error.h"

namespace frame {

std::string ToBase64(const void* data, size_t length) {
  CBase64Coder coder;
  coder.Encode(static_cast<const BYTE*>(data), static_cast<DWORD>(length));
  return std::string(coder.EncodedText(), coder.EncodedLength());
}

std::vector<uint8_t> FromBase64(std::span<const uint8_t> text) {
  CBase64Coder coder;
  coder.Decode(text.data(), static_cast<DWORD>(text.size()));
  return std::vector<uint8_t>(coder.DecodedData(), coder.DecodedData() + coder.DecodedLength());
}

void StoreCode(int code) {
  if (code != err::kNoCode) SetLastError(code);
}

int FailWith(int code) {
  StoreCode(code);
  return -1;
}

}  // namespace frame
