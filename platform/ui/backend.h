// The backends that show dialogs, and their choice.  In order: a desktop
// view when a display is there and a view module supplies one, the
// controlling terminal when the process has one (as ssh and gpg prompt),
// and otherwise a headless backend that answers Cancel.  Tests put a
// scripted backend in front of all of them (platform/ui/scripted.h).
#pragma once

#include <cstddef>
#include <string>

#include "platform/win32/types.h"

namespace platform::ui {

class ModalRun;

class DialogBackend {
 public:
  virtual ~DialogBackend() = default;
  // Shows a dialog until it ends: Start() it, then feed it the user's
  // actions.  Returning before the dialog ended gives IDCANCEL.
  virtual void RunModal(ModalRun& run) = 0;
  // A message box over ANSI text; its result (IDOK), or 0 when none shows.
  virtual int MessageBox(const std::string& text, const std::string& caption, UINT type) = 0;
  // The certificate view of a DER certificate; false when nothing shows.
  virtual bool ViewCertificate(const BYTE* der, size_t size) = 0;
};

struct Surroundings {
  bool display = false;   // DISPLAY or WAYLAND_DISPLAY set
  bool terminal = false;  // a controlling terminal opens
};
Surroundings ProbeSurroundings();

enum class BackendKind { kDisplay, kTerminal, kHeadless };
BackendKind ChooseBackendKind(const Surroundings& around, bool haveDisplayView);

// The seam of the desktop view: a function that gives the view's backend,
// or NULL when it cannot be had (no module, no connection).
using DisplayBackendFactory = DialogBackend* (*)();
void SetDisplayBackendFactory(DisplayBackendFactory factory);
// The default factory: the GTK view module (platform/gtk/), loaded on first
// use; NULL when it is missing or cannot reach the display.
DialogBackend* DesktopViewBackend();

// The backend for the next dialog or message box.
DialogBackend& CurrentBackend();

DialogBackend& TerminalBackend();
DialogBackend& HeadlessBackend();

}  // namespace platform::ui

namespace platform::ui::testing {

// A backend that takes the place of every other while set (NULL: none).
void SetBackendOverride(DialogBackend* backend);

}  // namespace platform::ui::testing
