#include "seals/seal_arc_layout.h"

#include <cmath>

std::vector<SealArcPlace> SealArcLayout(int n) {
  if (n < 1) return {};
  std::vector<SealArcPlace> places(static_cast<size_t>(n));
  // The ends are fixed values, and so is the top centre of an odd count
  // (which, for one character, is also both ends).
  places.front() = {{36, 118}, -130};
  places.back() = {{123, 118}, 130};
  if (n % 2 == 1) places[static_cast<size_t>(n / 2)] = {{79, 20}, 0};
  // Computed only when used: for n below 4 every place is fixed.
  if (n / 2 > 1) {
    const float step = 260.0f / static_cast<float>(n - 1);
    for (int i = 1; i < n / 2; ++i) {
      const float a = static_cast<float>(i) * step;
      const float angle = a - 130;
      const double t = (angle + 90) * 3.14159 / 180;
      const platform::drawing::PointF point{static_cast<float>(79 - 59 * std::cos(t)),
                                            static_cast<float>(79 - 59 * std::sin(t))};
      places[static_cast<size_t>(i)] = {point, angle};
      // The mirror axis is x = 79.5.
      places[static_cast<size_t>(n - 1 - i)] = {{159 - point.x, point.y}, 130 - a};
    }
  }
  return places;
}
