// Any bytes as a BMP file and as a seal's picture record (its size field
// fitted to the input; the first byte picks the form and, for a record,
// whether it is protected).  ReadBmp gives rows within the file, as many as
// its header asks for, and its layout (with a whole palette) written again
// as a file reads back the same.  The BMP parts of a record read, as one
// file, to the record's width, height, bit count, palette and bits.
#include <cstdlib>
#include <vector>

#include "codecs/little_endian.h"
#include "platform/drawing/bmp_format.h"
#include "seals/seal_bitmap_parts.h"
#include "seals/seal_format.h"

namespace {

namespace drawing = platform::drawing;

std::vector<uint8_t> Joined(const SealBitmapParts& parts) {
  std::vector<uint8_t> file(parts.fileHeader.begin(), parts.fileHeader.end());
  file.insert(file.end(), parts.info.begin(), parts.info.end());
  file.insert(file.end(), parts.bits.begin(), parts.bits.end());
  return file;
}

void BmpFile(const std::vector<uint8_t>& file) {
  auto layout = drawing::ReadBmp(file);
  if (!layout) return;
  const uint64_t rows = static_cast<uint64_t>(layout->height < 0 ? -int64_t{layout->height} : layout->height);
  if (layout->bits.data() < file.data() || layout->bits.data() + layout->bits.size() > file.data() + file.size() ||
      layout->bits.size() != drawing::BmpImageSize(static_cast<uint32_t>(layout->width), 1, layout->bitCount) * rows) {
    std::abort();
  }
  // The writer gives "colours used" 0: a whole palette for the bit count.
  if (layout->bitCount <= 8 && layout->palette.size() != size_t{1} << layout->bitCount) return;
  const std::vector<uint8_t> again =
      drawing::BmpFile(drawing::BmpInfoPart(layout->width, layout->height, layout->bitCount,
                                            static_cast<uint32_t>(layout->bits.size()), layout->palette),
                       layout->bits);
  auto back = drawing::ReadBmp(again);
  if (!back || back->width != layout->width || back->height != layout->height ||
      back->bitCount != layout->bitCount || back->palette != layout->palette ||
      !std::equal(back->bits.begin(), back->bits.end(), layout->bits.begin(), layout->bits.end())) {
    std::abort();
  }
}

void PictureRecord(std::vector<uint8_t> record, bool isProtected) {
  if (record.size() < seal::kPictureDataAt) return;
  PutLe32(record.data() + seal::kRecordSizeAt, static_cast<DWORD>(record.size()));
  const uint32_t width = Le16(record.data() + seal::kPictureWidthAt);
  const uint32_t height = Le16(record.data() + seal::kPictureHeightAt);
  // The placeholder is drawn; small pictures keep the runs quick.
  if (isProtected && uint64_t{width} * height > 256 * 256) return;
  SealBitmapParts parts;
  if (MakeSealBitmapParts(record.data(), isProtected, true, parts) != 0) return;
  if (parts.bits.size() != parts.imageSize || (!isProtected && parts.imageSize > record.size())) std::abort();
  if (width == 0 || height == 0) return;
  const std::vector<uint8_t> file = Joined(parts);
  auto layout = drawing::ReadBmp(file);
  if (!layout || layout->fileSize != file.size() || static_cast<uint32_t>(layout->width) != width ||
      static_cast<uint32_t>(layout->height) != height ||
      !std::equal(layout->bits.begin(), layout->bits.end(), parts.bits.begin(), parts.bits.end())) {
    std::abort();
  }
  const BYTE recordBits = record[seal::kPictureBitCountAt];
  const bool paletted = !isProtected && recordBits <= 8;
  if (layout->bitCount != (paletted ? recordBits : 24)) std::abort();
  for (size_t i = 0; paletted && i < layout->palette.size(); ++i) {
    const uint8_t* entry = record.data() + seal::kPictureDataAt + 3 * i;
    if (layout->palette[i] != drawing::Rgb{entry[0], entry[1], entry[2]}) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // Copies of exactly the input, so that a read past it is seen.
  std::vector<uint8_t> rest(data + 1, data + size);
  if (data[0] & 1) {
    BmpFile(rest);
  } else {
    PictureRecord(std::move(rest), (data[0] & 2) != 0);
  }
  return 0;
}
