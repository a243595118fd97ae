// The look of the view's windows: a light dialog face with compact controls
// in the sizes of the templates, and the templates' font with fallbacks
// that hold the Chinese glyphs.  Scoped to the view's own windows, so that
// a GTK host program keeps its look.
#pragma once

#include <gtk/gtk.h>

#include "platform/ui/dialog_template.h"

namespace platform::gtk {

// Installs the style sheet on the screen, once.
void InstallTheme();

// Marks a window as one of the view's, with one more style class if given.
void StyleWindow(GtkWidget* window, const char* cssClass);

// The style class that gives a window the template's font.
std::string FontClass(const ui::DialogTemplate& tmpl);

}  // namespace platform::gtk
