// PNG files of pictures, written with libpng.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/drawing/canvas.h"

namespace platform::drawing {

// The picture as a PNG file of 8-bit RGBA pixels with straight alpha, so
// that a transparent pixel keeps its colour; nullopt when libpng fails.
std::optional<std::vector<uint8_t>> EncodePng(const Canvas& canvas);

}  // namespace platform::drawing
