/*
 * Works out the bit count and row size of a picture record, takes the rows from the record or from
 * a placeholder, and then builds the two headers to match. Sizes are checked before any byte of
 * palette or rows is read.
 */
#include "seals/seal_bitmap_parts.h"

#include <optional>

#include "codecs/gzip.h"
#include "codecs/little_endian.h"
#include "platform/drawing/bmp_format.h"
#include "platform/drawing/placeholder.h"
#include "seals/seal_format.h"

namespace {

using platform::drawing::Rgb;

constexpr uint16_t kTrueColour = 24;

// The bit count that the header gives a record's bit count, or 0 for none.
uint16_t HeaderBitCount(BYTE recordBitCount) {
  switch (recordBitCount) {
    case 1:
    case 2:
    case 4:
    case 8:
      return recordBitCount;
    case 0:
    case 3:
    case 5:
    case 6:
    case 7:
      return 0;
    default:
      return kTrueColour;
  }
}

}  // namespace

int MakeSealBitmapParts(const BYTE* record, bool isProtected, bool withBits, SealBitmapParts& out) {
  const uint32_t width = Le16(record + seal::kPictureWidthAt);
  const uint32_t height = Le16(record + seal::kPictureHeightAt);
  // A protected record's own bit count is ignored, so a stored 3 does not cause a refusal there.
  const uint16_t bitCount = isProtected ? kTrueColour : HeaderBitCount(record[seal::kPictureBitCountAt]);
  if (bitCount == 0) return kSealNoBitmapHeader;
  const uint64_t imageSize = platform::drawing::BmpImageSize(width, height, bitCount);
  std::vector<Rgb> palette;

  if (isProtected) {
    if (imageSize > CGzipDecompressor::kDefaultMaxOutput) return kSealNoBitmapHeader;
    if (withBits) {
      std::optional<std::vector<uint8_t>> rows = platform::drawing::ProtectedPicturePlaceholder(width, height);
      if (!rows || rows->size() != imageSize) return kSealNoBitmapHeader;
      out.bits = std::move(*rows);
    }
  } else {
    // Bit count 4 gives 16 colours, hence 48 palette bytes; 24-bit pictures have none.
    const size_t colours = bitCount < kTrueColour ? size_t{1} << bitCount : 0;
    const uint64_t recordSize = Le32(record + seal::kRecordSizeAt);
    // The order matters: each test makes sure that the unsigned subtraction in the next cannot
    // wrap round.
    if (recordSize < seal::kPictureDataAt || recordSize - seal::kPictureDataAt < 3 * colours ||
        recordSize - seal::kPictureDataAt - 3 * colours < imageSize) {
      return kSealNoBitmapHeader;
    }
    const BYTE* entry = record + seal::kPictureDataAt;
    // The loop leaves entry just past the palette, which is where the rows begin.
    for (size_t i = 0; i < colours; ++i, entry += 3) palette.push_back({entry[0], entry[1], entry[2]});
    // When bits are not asked for, out.bits keeps what it held.
    if (withBits) out.bits.assign(entry, entry + imageSize);
  }
  out.imageSize = static_cast<uint32_t>(imageSize);
  out.info = platform::drawing::BmpInfoPart(static_cast<int32_t>(width), static_cast<int32_t>(height), bitCount,
                                            out.imageSize, palette);
  // Needs the finished info part, since its size depends on the palette.
  out.fileHeader = platform::drawing::BmpFileHeader(static_cast<uint32_t>(out.info.size()), out.imageSize);
  return 0;
}
