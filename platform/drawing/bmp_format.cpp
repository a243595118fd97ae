/*
 * Builds uncompressed BMP files in memory and reads the layout of existing ones. For writing,
 * BmpInfoPart makes the headers and palette, BmpRows24 turns a Canvas into rows, and BmpFile joins
 * such parts behind a file header. ReadBmp goes the other way and checks each offset and size
 * against the file before it reads the palette or hands out the pixel bytes. Numbers pass through
 * the Put and Get helpers, which fix the byte order.
 */
#include "platform/drawing/bmp_format.h"

#include <cstdlib>

namespace platform::drawing {
namespace {

// Low byte first whatever the host's byte order: Put32 of 0x01020304 writes 04 03 02 01.
void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}

uint32_t Get16(const uint8_t* p) { return p[0] | static_cast<uint32_t>(p[1]) << 8; }
uint32_t Get32(const uint8_t* p) { return Get16(p) | Get16(p + 2) << 16; }

}  // namespace

uint64_t BmpRowSize(uint32_t width, uint32_t bitCount) {
  // Rounds the bits up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 =
  // 4 words, 16 bytes. The 64-bit product cannot overflow.
  return (static_cast<uint64_t>(width) * bitCount + 31) / 32 * 4;
}

uint64_t BmpImageSize(uint32_t width, uint32_t height, uint32_t bitCount) {
  return BmpRowSize(width, bitCount) * height;
}

std::vector<uint8_t> BmpInfoPart(int32_t width, int32_t height, uint16_t bitCount, uint32_t imageSize,
                                 std::span<const Rgb> palette) {
  std::vector<uint8_t> out(kBmpInfoHeaderSize + 4 * palette.size(), 0);
  uint8_t* p = out.data();
  Put32(p, kBmpInfoHeaderSize);
  Put32(p + 4, static_cast<uint32_t>(width));
  Put32(p + 8, static_cast<uint32_t>(height));
  Put16(p + 12, 1);
  Put16(p + 14, bitCount);
  Put32(p + 20, imageSize);  // compression (16), resolution, colours used and important stay 0
  uint8_t* entry = p + kBmpInfoHeaderSize;
  for (const Rgb& c : palette) {
    entry[0] = c.blue;
    entry[1] = c.green;
    entry[2] = c.red;
    // The fourth byte of each entry keeps the zero it was created with.
    entry += 4;
  }
  return out;
}

std::array<uint8_t, kBmpFileHeaderSize> BmpFileHeader(uint32_t infoLength, uint32_t imageSize) {
  std::array<uint8_t, kBmpFileHeaderSize> out{};
  out[0] = 'B';
  out[1] = 'M';
  // With infoLength 40 and imageSize 32 the file size is 86 and the bits start at 54. infoLength
  // has to include the palette, or the offset would point into it.
  Put32(&out[2], kBmpFileHeaderSize + infoLength + imageSize);
  Put32(&out[10], kBmpFileHeaderSize + infoLength);
  return out;
}

std::vector<uint8_t> BmpFile(std::span<const uint8_t> info, std::span<const uint8_t> bits) {
  const auto header = BmpFileHeader(static_cast<uint32_t>(info.size()), static_cast<uint32_t>(bits.size()));
  std::vector<uint8_t> out(header.begin(), header.end());
  out.insert(out.end(), info.begin(), info.end());
  out.insert(out.end(), bits.begin(), bits.end());
  return out;
}

std::vector<uint8_t> BmpRows24(const Canvas& canvas) {
  const auto width = static_cast<size_t>(canvas.Width());
  const auto height = static_cast<size_t>(canvas.Height());
  const auto rowSize = static_cast<size_t>(BmpRowSize(static_cast<uint32_t>(width), 24));
  const std::vector<Argb> pixels = canvas.Pixels();
  std::vector<uint8_t> out(rowSize * height, 0);
  for (size_t y = 0; y < height; ++y) {
    // The canvas has its top row first and the file its bottom row: of 3 rows, y = 0 lands at 2 *
    // rowSize.
    uint8_t* row = out.data() + (height - 1 - y) * rowSize;
    for (size_t x = 0; x < width; ++x) {
      const Argb& p = pixels[y * width + x];
      row[3 * x] = p.b;
      row[3 * x + 1] = p.g;
      row[3 * x + 2] = p.r;
    }
  }
  return out;
}

std::optional<BmpLayout> ReadBmp(std::span<const uint8_t> file) {
  // These 54 bytes cover every fixed header field read below.
  if (file.size() < kBmpFileHeaderSize + kBmpInfoHeaderSize || file[0] != 'B' || file[1] != 'M') {
    return std::nullopt;
  }
  const uint8_t* p = file.data();
  BmpLayout out;
  out.fileSize = Get32(p + 2);
  out.bitsOffset = Get32(p + 10);
  const uint8_t* info = p + kBmpFileHeaderSize;
  out.infoSize = Get32(info);
  out.width = static_cast<int32_t>(Get32(info + 4));
  out.height = static_cast<int32_t>(Get32(info + 8));
  out.planes = static_cast<uint16_t>(Get16(info + 12));
  out.bitCount = static_cast<uint16_t>(Get16(info + 14));
  out.compression = Get32(info + 16);
  out.imageSize = Get32(info + 20);
  out.coloursUsed = Get32(info + 32);
  const uint32_t bitCount = out.bitCount;
  if (out.infoSize < kBmpInfoHeaderSize || out.width <= 0 || out.height == 0 || out.planes != 1 ||
      out.compression != 0 ||
      (bitCount != 1 && bitCount != 2 && bitCount != 4 && bitCount != 8 && bitCount != 24 && bitCount != 32)) {
    return std::nullopt;
  }
  const uint64_t paletteStart = kBmpFileHeaderSize + static_cast<uint64_t>(out.infoSize);
  uint64_t colours = 0;
  if (bitCount <= 8) {
    const uint32_t most = 1u << bitCount;
    // Zero colours used means a full palette, 256 entries at 8 bits.
    colours = out.coloursUsed != 0 ? out.coloursUsed : most;
    if (colours > most) return std::nullopt;
  }
  // Keeps the palette reads within the file: with a 40-byte header and 256 colours, the bits may
  // start no earlier than 54 + 1024 = 1078.
  if (paletteStart + 4 * colours > out.bitsOffset || out.bitsOffset > file.size()) return std::nullopt;
  const uint64_t rowSize = BmpRowSize(static_cast<uint32_t>(out.width), bitCount);
  // Widened before abs, since the lowest int32_t has no positive counterpart.
  const uint64_t rows = static_cast<uint64_t>(std::abs(static_cast<int64_t>(out.height)));
  // Dividing avoids a product that could overflow; rowSize is at least 4 because width and
  // bitCount are not zero here.
  if (rows > (file.size() - out.bitsOffset) / rowSize) return std::nullopt;
  for (uint64_t i = 0; i < colours; ++i) {
    const uint8_t* entry = p + paletteStart + 4 * i;
    out.palette.push_back({entry[2], entry[1], entry[0]});
  }
  // A view, not a copy: the file's bytes must outlive the returned layout.
  out.bits = file.subspan(out.bitsOffset, static_cast<size_t>(rowSize * rows));
  return out;
}

}  // namespace platform::drawing
