/*
 * Flattens a canvas into RGBA bytes and has libpng's simplified interface turn them into a file in
 * memory.
 */
#include "platform/drawing/png_encoder.h"

#include <png.h>

#include <cstring>

namespace platform::drawing {

std::optional<std::vector<uint8_t>> EncodePng(const Canvas& canvas) {
  std::vector<uint8_t> rgba;
  rgba.reserve(static_cast<size_t>(canvas.Width()) * static_cast<size_t>(canvas.Height()) * 4);
  for (const Argb& p : canvas.Pixels()) rgba.insert(rgba.end(), {p.r, p.g, p.b, p.a});
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(canvas.Width());
  image.height = static_cast<png_uint_32>(canvas.Height());
  image.format = PNG_FORMAT_RGBA;  // 8-bit channels are written as they stand
  png_alloc_size_t size = 0;
  // With no buffer this call just reports the size needed; the second one writes. A row stride of
  // 0 means tightly packed rows, width x 4 bytes here.
  if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) return std::nullopt;
  std::vector<uint8_t> out(size);
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr)) return std::nullopt;
  // The second call sets size to the bytes really written.
  out.resize(size);
  return out;
}

}  // namespace platform::drawing
