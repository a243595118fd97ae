/*
 * Draws shapes and text on a cairo image surface and hands the result back as straight-alpha
 * pixels. Create sets up the surface and a context shifted by half a pixel, which the drawing
 * methods share; they leave its transform as they found it. Text goes through NewLayout, which
 * builds a pango layout for the transform in force at that moment. Clear also records its colour,
 * because Pixels needs it for fully transparent pixels.
 */
#include "platform/drawing/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/drawing/drawing_backend.h"
#include "platform/drawing/drawing_ptr.h"
#include "platform/drawing/font_map.h"

namespace platform::drawing {
namespace {

constexpr int kMaxSide = 32767;  // cairo's limit

// The array has the argument order of cairo_matrix_init; FromCairo has to list the fields in the
// same order, or each Transform step would scramble the matrix.
cairo_matrix_t ToCairo(const std::array<double, 6>& m) {
  cairo_matrix_t out;
  cairo_matrix_init(&out, m[0], m[1], m[2], m[3], m[4], m[5]);
  return out;
}

std::array<double, 6> FromCairo(const cairo_matrix_t& m) { return {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0}; }

void SetColour(cairo_t* cr, Argb c) { cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0); }

// A one-line layout of text in font, for the picture's current transform.
// The system's texts are Chinese: Han characters take their simplified forms.
LayoutPtr NewLayout(cairo_t* cr, std::string_view utf8, const Font& font) {
  // The map is used but not released here. Without one there is no layout, and the text methods
  // return false.
  PangoFontMap* map = RunningFontMap();
  if (!map) return nullptr;
  PangoContextPtr context(pango_font_map_create_context(map));
  FontOptionsPtr options(cairo_font_options_create());
  FontDescriptionPtr description(pango_font_description_new());
  if (!context || !options || !description) return nullptr;
  // Outlines as designed: no hinting, positions not rounded.
  cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(options.get(), CAIRO_ANTIALIAS_GRAY);
  pango_cairo_context_set_font_options(context.get(), options.get());
  pango_context_set_language(context.get(), pango_language_from_string("zh-cn"));
  // Takes over the transform and target of cr, so callers must set their transform before they
  // call NewLayout.
  pango_cairo_update_context(cr, context.get());
  LayoutPtr layout(pango_layout_new(context.get()));
  if (!layout) return nullptr;
  pango_font_description_set_family(description.get(), font.family.c_str());
  pango_font_description_set_weight(description.get(), font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
  // An absolute size is in device units, not points, and counted in 1/PANGO_SCALE: 12 pixels are
  // 12 * 1024 = 12288.
  pango_font_description_set_absolute_size(description.get(), font.emSize * PANGO_SCALE);
  pango_layout_set_font_description(layout.get(), description.get());
  // The length is passed because a string_view need not end in a zero byte.
  pango_layout_set_text(layout.get(), utf8.data(), static_cast<int>(utf8.size()));
  return layout;
}

}  // namespace

Transform& Transform::Translate(double dx, double dy) {
  cairo_matrix_t m = ToCairo(m_);
  // cairo puts the new step before those already in the matrix, which gives the order that
  // Transform promises; Rotate and Scale work the same way.
  cairo_matrix_translate(&m, dx, dy);
  m_ = FromCairo(m);
  return *this;
}

Transform& Transform::Rotate(double degrees) {
  cairo_matrix_t m = ToCairo(m_);
  cairo_matrix_rotate(&m, degrees * M_PI / 180.0);
  m_ = FromCairo(m);
  return *this;
}

Transform& Transform::Scale(double sx, double sy) {
  cairo_matrix_t m = ToCairo(m_);
  cairo_matrix_scale(&m, sx, sy);
  m_ = FromCairo(m);
  return *this;
}

PointF Transform::Apply(PointF p) const {
  // Example: Translate(10, 0).Scale(2, 2) has the coefficients 2, 0, 0, 2, 10, 0 and takes (1, 1)
  // to (12, 2), scaled first and then moved.
  return {static_cast<float>(m_[0] * p.x + m_[2] * p.y + m_[4]), static_cast<float>(m_[1] * p.x + m_[3] * p.y + m_[5])};
}

struct Canvas::Cairo {
  SurfacePtr surface;
  CairoPtr cr;
};

Canvas::Canvas(int width, int height, std::unique_ptr<Cairo> cairo)
    : width_(width), height_(height), cairo_(std::move(cairo)) {}
// Defaulted here and not in the header, because destroying the unique_ptr needs the complete Cairo
// type. A moved-from Canvas has a null cairo_ and must not be drawn on or read.
Canvas::Canvas(Canvas&&) noexcept = default;
Canvas& Canvas::operator=(Canvas&&) noexcept = default;
Canvas::~Canvas() = default;

std::optional<Canvas> Canvas::Create(int width, int height) {
  if (!DrawingRunning() || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return std::nullopt;
  auto cairo = std::make_unique<Cairo>();
  cairo->surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  // cairo reports failure through an object in an error state, not a null pointer, so the status
  // is what has to be checked.
  if (cairo_surface_status(cairo->surface.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
  cairo->cr.reset(cairo_create(cairo->surface.get()));
  if (cairo_status(cairo->cr.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
  // Integer coordinates at pixel centres.
  cairo_translate(cairo->cr.get(), 0.5, 0.5);
  return Canvas(width, height, std::move(cairo));
}

void Canvas::Clear(Argb colour) {
  cairo_t* cr = cairo_->cr.get();
  cairo_save(cr);
  // SOURCE replaces the pixels. The default operator would blend, and clearing with a transparent
  // colour would then change nothing.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  SetColour(cr, colour);
  cairo_paint(cr);
  cairo_restore(cr);
  // The surface stores premultiplied colour, which is all zero at alpha 0, so the colour is kept
  // here for Pixels.
  cleared_ = colour;
}

void Canvas::StrokeEllipse(double x, double y, double width, double height, double penWidth, Argb colour) {
  cairo_t* cr = cairo_->cr.get();
  cairo_new_path(cr);
  cairo_save(cr);
  // A unit circle is stretched to the box: at (10, 20) with size 40 x 30 the centre is (30, 35)
  // and the radii are 20 and 15. Neither side may be 0, as cairo cannot scale by 0.
  cairo_translate(cr, x + width / 2, y + height / 2);
  cairo_scale(cr, width / 2, height / 2);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_close_path(cr);
  // Restoring keeps the path but drops the scaling, so the pen has the same width all round.
  cairo_restore(cr);
  cairo_set_line_width(cr, penWidth);
  SetColour(cr, colour);
  cairo_stroke(cr);
}

void Canvas::FillPolygon(std::span<const PointF> points, Argb colour) {
  // An empty span has no points[0] to start from.
  if (points.empty()) return;
  cairo_t* cr = cairo_->cr.get();
  cairo_new_path(cr);
  cairo_move_to(cr, points[0].x, points[0].y);
  for (const PointF& p : points.subspan(1)) cairo_line_to(cr, p.x, p.y);
  cairo_close_path(cr);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  SetColour(cr, colour);
  cairo_fill(cr);
}

bool Canvas::FillTextOutline(std::string_view utf8, const Font& font, PointF origin, const Transform& transform,
                             Argb colour) {
  cairo_t* cr = cairo_->cr.get();
  cairo_save(cr);
  const cairo_matrix_t m = ToCairo(transform.Coefficients());
  // Adds to the half-pixel shift from Create, so transformed text uses the same pixel centres as
  // the figures.
  cairo_transform(cr, &m);
  LayoutPtr layout = NewLayout(cr, utf8, font);
  if (layout) {
    cairo_new_path(cr);
    // With an em of 24 pixels the text starts 4 pixels to the right of origin.
    cairo_move_to(cr, origin.x + font.emSize / 6, origin.y);
    pango_cairo_layout_path(cr, layout.get());
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    SetColour(cr, colour);
    cairo_fill(cr);
  }
  // Reached with or without a layout, so the caller's transform does not leak into later drawing.
  cairo_restore(cr);
  return layout != nullptr;
}

bool Canvas::DrawCentredText(std::string_view utf8, const Font& font, Argb colour) {
  cairo_t* cr = cairo_->cr.get();
  cairo_save(cr);
  cairo_identity_matrix(cr);  // pixel edges: the picture spans 0 to width
  LayoutPtr layout = NewLayout(cr, utf8, font);
  if (layout) {
    PangoRectangle logical;
    pango_layout_get_extents(layout.get(), nullptr, &logical);
    const double w = static_cast<double>(logical.width) / PANGO_SCALE;
    const double h = static_cast<double>(logical.height) / PANGO_SCALE;
    // The logical box is centred, and its own offset is taken off: a text 80 wide with offset 0 in
    // a picture 200 wide starts at 60.
    cairo_move_to(cr, (width_ - w) / 2 - static_cast<double>(logical.x) / PANGO_SCALE,
                  (height_ - h) / 2 - static_cast<double>(logical.y) / PANGO_SCALE);
    SetColour(cr, colour);
    pango_cairo_show_layout(cr, layout.get());
  }
  cairo_restore(cr);
  return layout != nullptr;
}

std::vector<Argb> Canvas::Pixels() const {
  cairo_surface_t* surface = cairo_->surface.get();
  // Pending drawing must reach the memory before it is read directly.
  cairo_surface_flush(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  std::vector<Argb> out;
  out.reserve(static_cast<size_t>(width_) * static_cast<size_t>(height_));
  const auto straight = [](uint32_t premultiplied, uint32_t a) {
    // Divides the alpha back out, rounded to nearest: 64 at alpha 128 gives (64 * 255 + 64) / 128
    // = 128. The caller excludes alpha 0, which would divide by zero.
    return static_cast<uint8_t>(std::min<uint32_t>(255, (premultiplied * 255 + a / 2) / a));
  };
  for (int y = 0; y < height_; ++y) {
    // The stride is in bytes and may exceed 4 * width_, so each row is located from it.
    const auto* row = reinterpret_cast<const uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
    for (int x = 0; x < width_; ++x) {
      const uint32_t v = row[x];  // premultiplied 0xAARRGGBB
      const uint32_t a = v >> 24;
      if (a == 0) {
        // No colour can be recovered at alpha 0, so the pixel takes the one last given to Clear,
        // or black if there was none.
        out.push_back({0, cleared_.r, cleared_.g, cleared_.b});
      } else {
        out.push_back({static_cast<uint8_t>(a), straight((v >> 16) & 0xFF, a), straight((v >> 8) & 0xFF, a),
                       straight(v & 0xFF, a)});
      }
    }
  }
  return out;
}

}  // namespace platform::drawing
