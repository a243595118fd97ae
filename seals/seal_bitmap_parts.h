// The three parts of a BMP file (file header, information with palette,
// bits) for a picture record of a seal body.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/win32/types.h"

inline constexpr int kSealNoBitmapHeader = -3;

struct SealBitmapParts {
  std::array<uint8_t, 14> fileHeader{};
  std::vector<uint8_t> info;
  uint32_t imageSize = 0;
  std::vector<uint8_t> bits;  // imageSize bytes, when asked for
};

// The parts of a whole picture record (its size within its body): bit counts
// 1, 2, 4 and 8 with their palette, any count above 8 as 24-bit rows.  A
// protected picture is described as 24-bit and its bits are the
// placeholder's.  0, or kSealNoBitmapHeader for the bit counts 0, 3, 5, 6
// and 7, a record too short for its palette and rows, or a placeholder that
// cannot be drawn (also one larger than the largest body).
int MakeSealBitmapParts(const BYTE* pictureRecord, bool isProtected, bool withBits, SealBitmapParts& out);
