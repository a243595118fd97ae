#include "tools/keysign/demo_seal_picture.h"

#include <cmath>

#include "platform/drawing/bmp_format.h"

namespace cli {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Inside the star of outer radius r centred at the origin, one point up:
// the ten corners alternate between r and r * 0.382.
bool InStar(double x, double y, double r) {
  const double angle = std::atan2(x, y);  // 0 straight up, clockwise
  const double sector = 2 * kPi / 10;
  double a = std::fmod(angle + 2 * kPi, 2 * sector);
  if (a > sector) a = 2 * sector - a;
  // The edge from the outer corner (angle 0) to the inner one (angle sector).
  const double inner = r * 0.382;
  const double x1 = 0, y1 = r, x2 = inner * std::sin(sector), y2 = inner * std::cos(sector);
  const double d = std::hypot(x, y);
  const double px = d * std::sin(a), py = d * std::cos(a);
  return (x2 - x1) * (py - y1) - (y2 - y1) * (px - x1) <= 0;
}

}  // namespace

Bytes DemoSealBmp() {
  namespace drawing = platform::drawing;
  const int side = kDemoSealSide;
  const auto rowSize = static_cast<size_t>(drawing::BmpRowSize(side, 24));
  Bytes rows(rowSize * side, 0);
  const double centre = (side - 1) / 2.0;
  for (int y = 0; y < side; ++y) {
    // Rows bottom first: file row 0 is the picture's last line.
    uint8_t* row = rows.data() + static_cast<size_t>(side - 1 - y) * rowSize;
    for (int x = 0; x < side; ++x) {
      const double dx = x - centre, dy = centre - y;
      const double d = std::hypot(dx, dy);
      const bool red = (d <= side / 2.0 - 2 && d >= side / 2.0 - 8) || InStar(dx, dy, side * 0.3);
      row[3 * x] = red ? 0x00 : 0xFF;      // blue
      row[3 * x + 1] = red ? 0x00 : 0xFF;  // green
      row[3 * x + 2] = 0xFF;               // red
    }
  }
  const auto info = drawing::BmpInfoPart(side, side, 24, static_cast<uint32_t>(rows.size()), {});
  return drawing::BmpFile(info, rows);
}

}  // namespace cli
