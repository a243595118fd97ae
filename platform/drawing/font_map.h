// The font map of the running drawing back end, for the drawing code.
#pragma once

#include <pango/pango.h>

namespace platform::drawing {

// The back end's font map (system fonts with the system's font names
// mapped), made on first use; nullptr when the back end is not running or
// fontconfig cannot be set up.
PangoFontMap* RunningFontMap();

}  // namespace platform::drawing
