// The drawing back end (cairo and pango over fontconfig).  The application
// object starts it when the library is loaded and stops it at unload; the
// drawing functions fail while it is not running.
#pragma once

#include "platform/win32/types.h"

namespace platform::drawing {

// Starts the back end and returns the token to stop it with, 0 when it
// did not start.  Starts nest: it runs until every token is given back.
ULONG_PTR StartDrawing();

// Gives back a token of StartDrawing, each once; 0 is ignored.  The last one
// releases the fonts.
void StopDrawing(ULONG_PTR token);

bool DrawingRunning();

}  // namespace platform::drawing
