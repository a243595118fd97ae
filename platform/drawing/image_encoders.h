// The image encoders of the drawing back end, listed as the system's
// drawing library lists its encoders: by class identifier and MIME type.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/drawing/canvas.h"

namespace platform::drawing {

struct Clsid {
  uint32_t data1 = 0;
  uint16_t data2 = 0, data3 = 0;
  uint8_t data4[8] = {};
  bool operator==(const Clsid&) const = default;
};

struct ImageEncoder {
  Clsid clsid;
  std::u16string_view mimeType;
  std::optional<std::vector<uint8_t>> (*encode)(const Canvas&);
};

// Every encoder there is: PNG.
std::span<const ImageEncoder> ImageEncoders();

enum class SaveResult { kSaved, kNoSuchEncoder, kNotEncoded, kNotWritten };

// Writes the picture to path with the encoder of clsid (the file is replaced
// whole or left as it was).
SaveResult SaveImage(const Canvas& canvas, const std::string& path, const Clsid& clsid);

}  // namespace platform::drawing
