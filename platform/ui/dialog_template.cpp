/*
 * Finds dialog templates and bitmaps while the library's module state is active, and decodes BMP
 * data into top-down RGB. DecodeBmp checks the headers and sizes before it allocates or reads
 * pixels.
 */
#include "platform/ui/dialog_template.h"

#include "platform/win32/module_state.h"

namespace platform::ui {
namespace {

uint32_t Le32(const BYTE* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t Le16(const BYTE* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

const DialogTemplate* FindDialogTemplate(int id) {
  return LibraryModuleStateActive() ? LibraryDialogTemplate(id) : nullptr;
}

std::optional<Bitmap> LoadBitmapResource(int id) {
  if (!LibraryModuleStateActive()) return std::nullopt;
  auto bytes = LibraryBitmapBytes(id);
  if (!bytes) return std::nullopt;
  return DecodeBmp(bytes->data, bytes->size);
}

std::optional<Bitmap> DecodeBmp(const BYTE* data, size_t size) {
  constexpr size_t kFileHeader = 14;
  constexpr size_t kInfoHeader = 40;
  if (!data || size < kFileHeader + kInfoHeader || data[0] != 'B' || data[1] != 'M') return std::nullopt;
  const uint32_t offset = Le32(data + 10);
  const BYTE* info = data + kFileHeader;
  const int32_t width = static_cast<int32_t>(Le32(info + 4));
  const int32_t rawHeight = static_cast<int32_t>(Le32(info + 8));
  if (Le32(info) < kInfoHeader || Le16(info + 12) != 1 || Le16(info + 14) != 24 || Le32(info + 16) != 0) {
    return std::nullopt;
  }
  // The limits also rule out a height whose negation would overflow, and keep the pixel data
  // within 12288 * 4096 bytes.
  if (width <= 0 || width > 4096 || rawHeight == 0 || rawHeight > 4096 || rawHeight < -4096) return std::nullopt;
  const bool bottomUp = rawHeight > 0;
  const int height = bottomUp ? rawHeight : -rawHeight;
  // File rows are padded to a multiple of four bytes: a width of 5 needs 15 and takes 16.
  const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
  // Testing offset first keeps the subtraction from wrapping around.
  if (offset > size || size - offset < stride * static_cast<size_t>(height)) return std::nullopt;

  Bitmap bitmap;
  bitmap.width = width;
  bitmap.height = height;
  bitmap.rgb.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
  for (int row = 0; row < height; ++row) {
    // A positive height means the bottom row is stored first: with height 3, output row 0 comes
    // from file row 2.
    const BYTE* src = data + offset + stride * static_cast<size_t>(bottomUp ? height - 1 - row : row);
    BYTE* dst = bitmap.rgb.data() + static_cast<size_t>(row) * static_cast<size_t>(width) * 3;
    for (int x = 0; x < width; ++x, src += 3, dst += 3) {
      // The file stores blue, green, red.
      dst[0] = src[2];
      dst[1] = src[1];
      dst[2] = src[0];
    }
  }
  return bitmap;
}

}  // namespace platform::ui
