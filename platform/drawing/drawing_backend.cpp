/*
 * Counts the starts that are still open and keeps one shared font map for them. StartDrawing
 * raises the count, StopDrawing lowers it and drops the map at zero, and RunningFontMap builds the
 * map on first request through LoadFontConfig. A failed build is not remembered, so the next
 * request tries again.
 */
#include "platform/drawing/drawing_backend.h"

#include <pango/pangofc-fontmap.h>

#include <string>

#include "platform/drawing/drawing_ptr.h"
#include "platform/drawing/font_map.h"
#include "platform/drawing/fonts.h"

namespace platform::drawing {
namespace {

// Plain values, so that nothing here is destroyed before the application
// object's exit routine has given its token back.
unsigned g_starts = 0;
ULONG_PTR g_lastToken = 0;
PangoFontMap* g_fontMap = nullptr;

// The system's configuration and fonts, with the Song typeface's name bound
// to its substitute.
FcConfigPtr LoadFontConfig() {
  FcConfigPtr config(FcInitLoadConfigAndFonts());
  if (!config) return nullptr;
  const std::string rules = std::string(
                                "<?xml version=\"1.0\"?>\n"
                                "<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                                "<fontconfig><alias binding=\"same\"><family>") +
                            kSongFamily + "</family><prefer><family>" + kSongSubstitute +
                            "</family></prefer></alias></fontconfig>\n";
  // The alias goes in after the system's own rules are loaded. Its "same" binding makes the
  // substitute match as strongly as the name it replaces.
  if (!FcConfigParseAndLoadFromMemory(config.get(), reinterpret_cast<const FcChar8*>(rules.c_str()), FcTrue)) {
    return nullptr;
  }
  return config;
}

}  // namespace

ULONG_PTR StartDrawing() {
  ++g_starts;
  return ++g_lastToken;
}

void StopDrawing(ULONG_PTR token) {
  // The token's value is compared with 0 and nothing else; the count decides when the back end
  // stops.
  if (token == 0 || g_starts == 0) return;
  if (--g_starts > 0) return;
  if (g_fontMap) g_object_unref(g_fontMap);
  g_fontMap = nullptr;
}

bool DrawingRunning() { return g_starts > 0; }

PangoFontMap* RunningFontMap() {
  if (g_starts == 0) return nullptr;
  if (g_fontMap) return g_fontMap;
  FcConfigPtr config = LoadFontConfig();
  if (!config) return nullptr;
  FontMapPtr map(pango_cairo_font_map_new_for_font_type(CAIRO_FONT_TYPE_FT));
  if (!map || !PANGO_IS_FC_FONT_MAP(map.get())) return nullptr;
  // The map takes its own reference to the configuration, so the local pointer may let go of its
  // one on return.
  pango_fc_font_map_set_config(PANGO_FC_FONT_MAP(map.get()), config.get());
  g_fontMap = map.release();
  return g_fontMap;
}

}  // namespace platform::drawing
