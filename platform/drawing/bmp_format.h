// Windows bitmap (BMP) files: the 14-byte file header, the 40-byte
// information header with its palette, and uncompressed pixel rows.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/drawing/canvas.h"

namespace platform::drawing {

inline constexpr uint32_t kBmpFileHeaderSize = 14;
inline constexpr uint32_t kBmpInfoHeaderSize = 40;

struct Rgb {
  uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const Rgb&) const = default;
};

// Bytes of one pixel row: bitCount bits a pixel, padded to whole 32-bit words.
uint64_t BmpRowSize(uint32_t width, uint32_t bitCount);
// Bytes of height such rows.
uint64_t BmpImageSize(uint32_t width, uint32_t height, uint32_t bitCount);

// The information part: the header (size 40, width, height, 1 plane,
// bitCount, no compression, imageSize, resolution 0, colours used and
// important 0), then each palette entry as blue, green, red, 0.
std::vector<uint8_t> BmpInfoPart(int32_t width, int32_t height, uint16_t bitCount, uint32_t imageSize,
                                 std::span<const Rgb> palette);

// The file header ("BM", file size, reserved 0, offset of the bits) for an
// information part of infoLength bytes and imageSize bytes of bits.
std::array<uint8_t, kBmpFileHeaderSize> BmpFileHeader(uint32_t infoLength, uint32_t imageSize);

// A whole file: file header, information part, bits.
std::vector<uint8_t> BmpFile(std::span<const uint8_t> info, std::span<const uint8_t> bits);

// The picture as 24-bit rows: blue, green, red a pixel, bottom row first,
// each row padded with zero bytes.
std::vector<uint8_t> BmpRows24(const Canvas& canvas);

// A file's headers and palette, and where its bits lie.
struct BmpLayout {
  uint32_t fileSize = 0, bitsOffset = 0;
  uint32_t infoSize = 0;
  int32_t width = 0, height = 0;  // a negative height: rows top first
  uint16_t planes = 0, bitCount = 0;
  uint32_t compression = 0, imageSize = 0, coloursUsed = 0;
  std::vector<Rgb> palette;
  std::span<const uint8_t> bits;  // within the file, as many bytes as the rows need
};

// Reads an uncompressed BMP file of 1, 2, 4, 8, 24 or 32 bits a pixel with
// an information header of 40 bytes or more; nullopt for anything else or
// when the palette or the rows do not lie within the file.
std::optional<BmpLayout> ReadBmp(std::span<const uint8_t> file);

}  // namespace platform::drawing
