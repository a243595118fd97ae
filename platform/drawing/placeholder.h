// The picture shown in place of a password-protected seal picture.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace platform::drawing {

// The placeholder of width x height pixels as 24-bit BMP rows (bottom row
// first, padded): grey (128, 128, 128) with "加密数据" in red on one line,
// centred, in the Song typeface at 3 x width tenths of a point (at 96 dots
// an inch).  Empty for a side of 0; nullopt when the back end is not
// running, a side is above 32767 or memory is short.  Callers bound the
// sizes they take from outside.
std::optional<std::vector<uint8_t>> ProtectedPicturePlaceholder(uint32_t width, uint32_t height);

}  // namespace platform::drawing
