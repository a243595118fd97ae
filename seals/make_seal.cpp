// MakeSeal: a round seal of a line of text, saved as a PNG file named by the
// text in a folder.  It touches neither the last-error code nor the module
// state.
#include <optional>
#include <string>

#include "frame/export_guard.h"
#include "keysign.h"
#include "platform/drawing/canvas.h"
#include "platform/drawing/fonts.h"
#include "platform/drawing/image_encoders.h"
#include "platform/os/codepage.h"
#include "seals/encoder_clsid.h"
#include "seals/seal_arc_layout.h"
#include "seals/seal_file_name.h"

namespace {

using platform::drawing::Argb;
using platform::drawing::Canvas;
using platform::drawing::PointF;

constexpr int kNoFile = -2;
constexpr int kSide = 159;
constexpr Argb kClearColour{0, 255, 255, 255};  // white, fully transparent
constexpr Argb kRed{255, 255, 3, 0};
constexpr Argb kBlack{255, 0, 0, 0};
constexpr double kPenWidth = 5.0;
constexpr PointF kStar[] = {{80, 52}, {74, 72},  {54, 72}, {70, 84},  {64, 102},
                            {80, 91}, {96, 102}, {90, 84}, {106, 72}, {86, 72}};
constexpr double kEmSize = 28.0;
constexpr float kNarrowing = 0.6f;

// Ring, star and the characters on the upper arc, each a UTF-16 unit.
std::optional<Canvas> DrawSeal(std::u16string_view text, Argb ink) {
  auto canvas = Canvas::Create(kSide, kSide);
  if (!canvas) return std::nullopt;
  canvas->Clear(kClearColour);
  canvas->StrokeEllipse(3, 3, 152, 152, kPenWidth, ink);
  canvas->FillPolygon(kStar, ink);
  const platform::drawing::Font font{platform::drawing::kSongFamily, true, kEmSize};
  const std::vector<SealArcPlace> places = SealArcLayout(static_cast<int>(text.size()));
  for (size_t i = 0; i < text.size(); ++i) {
    const auto character = platform::Utf16ToUtf8(text.substr(i, 1));
    if (!character) return std::nullopt;
    const auto [x, y] = places[i].point;
    // Narrowed to 60 % first, which brings the origin to (x - 11, y - 13),
    // then turned about (x, y).
    platform::drawing::Transform transform;
    transform.Translate(x, y).Rotate(places[i].angle).Translate(-x, -y).Scale(kNarrowing, 1.0);
    if (!canvas->FillTextOutline(*character, font, {(x - 11) / kNarrowing, y - 13}, transform, ink)) {
      return std::nullopt;
    }
  }
  return canvas;
}

}  // namespace

// 0 when the file was written, -1 for a NULL or empty text or folder, -2
// when no file was written.
extern "C" KEYSIGN_API int MakeSeal(const char* text, const char* folder, int black) {
  return frame::GuardedOwnResult(kNoFile, [&] {
    if (!text || !*text || !folder || !*folder) return -1;
    const auto units = platform::AnsiToUtf16(text);
    const auto name = units ? SealFileBaseName(*units) : std::nullopt;
    if (!name) return kNoFile;
    const auto canvas = DrawSeal(*units, black != 0 ? kBlack : kRed);
    const auto encoder = GetEncoderClsid(u"image/png");
    if (!canvas || !encoder) return kNoFile;
    const std::string path = std::string(folder) + "/" + *name + ".png";
    return platform::drawing::SaveImage(*canvas, path, *encoder) == platform::drawing::SaveResult::kSaved ? 0 : kNoFile;
  });
}
