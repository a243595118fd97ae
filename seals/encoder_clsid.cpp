#include "seals/encoder_clsid.h"

std::optional<platform::drawing::Clsid> GetEncoderClsid(std::u16string_view mimeType) {
  for (const auto& encoder : platform::drawing::ImageEncoders()) {
    if (encoder.mimeType == mimeType) return encoder.clsid;
  }
  return std::nullopt;
}
