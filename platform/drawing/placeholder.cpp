/*
 * Paints a grey canvas with one line of red text sized from the width and returns its BMP rows;
 * when the canvas or the text fails there is no picture at all.
 */
#include "platform/drawing/placeholder.h"

#include "platform/drawing/bmp_format.h"
#include "platform/drawing/canvas.h"
#include "platform/drawing/fonts.h"

namespace platform::drawing {
namespace {

constexpr Argb kStockGrey{255, 128, 128, 128};
constexpr Argb kRed{255, 255, 0, 0};
constexpr char kProtectedText[] = "\xE5\x8A\xA0\xE5\xAF\x86\xE6\x95\xB0\xE6\x8D\xAE";  // 加密数据 in UTF-8
constexpr double kDotsPerInch = 96;

}  // namespace

std::optional<std::vector<uint8_t>> ProtectedPicturePlaceholder(uint32_t width, uint32_t height) {
  if (width == 0 || height == 0) return std::vector<uint8_t>{};
  if (width > INT32_MAX || height > INT32_MAX) return std::nullopt;
  auto canvas = Canvas::Create(static_cast<int>(width), static_cast<int>(height));
  if (!canvas) return std::nullopt;
  canvas->Clear(kStockGrey);
  // A width of 100 gives 30 points, which at 96 dots an inch is 40 pixels.
  const double points = 3.0 * width / 10;
  if (!canvas->DrawCentredText(kProtectedText, {kSongFamily, false, points * kDotsPerInch / 72}, kRed)) {
    return std::nullopt;
  }
  return BmpRows24(*canvas);
}

}  // namespace platform::drawing
