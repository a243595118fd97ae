#include "rsa/export_text.h"

#include "codecs/base64.h"

namespace rsa {

std::vector<uint8_t> FromBase64(std::span<const uint8_t> text) {
  CBase64Coder coder;
  coder.Decode(text.data(), static_cast<DWORD>(text.size()));
  return std::vector<uint8_t>(coder.DecodedData(), coder.DecodedData() + coder.DecodedLength());
}

std::string ToBase64(std::span<const uint8_t> bytes) {
  CBase64Coder coder;
  coder.Encode(bytes.data(), static_cast<DWORD>(bytes.size()));
  return std::string(coder.EncodedText(), coder.EncodedLength());
}

}  // namespace rsa
