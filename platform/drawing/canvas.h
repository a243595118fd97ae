// A picture of 32-bit ARGB pixels drawn with cairo and pango.  Coordinates
// are pixels, each pixel centred on its integer coordinates; figures are
// antialiased.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform::drawing {

// A colour with straight (not premultiplied) alpha.
struct Argb {
  uint8_t a = 0, r = 0, g = 0, b = 0;
  bool operator==(const Argb&) const = default;
};

struct PointF {
  float x = 0, y = 0;
};

// An affine map of drawing coordinates to pixels.  Each operation acts
// before those given earlier, so Translate(x, y).Rotate(a).Translate(-x, -y)
// turns by a about (x, y).
class Transform {
 public:
  Transform& Translate(double dx, double dy);
  Transform& Rotate(double degrees);  // clockwise on the picture (y runs down)
  Transform& Scale(double sx, double sy);
  PointF Apply(PointF p) const;
  // xx, yx, xy, yy, x0, y0: x' = xx x + xy y + x0, y' = yx x + yy y + y0.
  const std::array<double, 6>& Coefficients() const { return m_; }

 private:
  std::array<double, 6> m_{1, 0, 0, 1, 0, 0};
};

struct Font {
  std::string family;  // UTF-8
  bool bold = false;
  double emSize = 0;  // in pixels
};

class Canvas {
 public:
  // A width x height picture of transparent black pixels; nullopt when the
  // back end is not running, a side is not 1 to 32767 or memory is short.
  static std::optional<Canvas> Create(int width, int height);
  Canvas(Canvas&&) noexcept;
  Canvas& operator=(Canvas&&) noexcept;
  ~Canvas();

  int Width() const { return width_; }
  int Height() const { return height_; }

  // Every pixel becomes colour; pixels that later figures do not touch keep
  // its colour even when it is fully transparent.
  void Clear(Argb colour);
  // The outline of the ellipse in the box at (x, y), penWidth wide.
  void StrokeEllipse(double x, double y, double width, double height, double penWidth, Argb colour);
  // The polygon through points, filled by the even-odd rule.
  void FillPolygon(std::span<const PointF> points, Argb colour);
  // The glyph outlines of text laid out as one line from origin (the top of
  // the line; the text starts one sixth of an em to its right), mapped by
  // transform and filled by the even-odd rule.  False when no font is had.
  bool FillTextOutline(std::string_view utf8, const Font& font, PointF origin, const Transform& transform, Argb colour);
  // text on one line, centred in the picture both ways.  False when no font
  // is had.
  bool DrawCentredText(std::string_view utf8, const Font& font, Argb colour);

  // The pixels with straight alpha, rows top first.
  std::vector<Argb> Pixels() const;

 private:
  struct Cairo;
  Canvas(int width, int height, std::unique_ptr<Cairo> cairo);
  int width_ = 0, height_ = 0;
  Argb cleared_{};
  std::unique_ptr<Cairo> cairo_;
};

}  // namespace platform::drawing
