/*
 * Picks the backend for each dialog or message box at the moment it is asked for. CurrentBackend
 * probes the surroundings, asks the display factory for a view and lets ChooseBackendKind rank
 * what was found; an override skips all of that. The override and the factory are plain globals
 * without a lock.
 */
#include "platform/ui/backend.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/ui/dialog.h"

namespace platform::ui {
namespace {

DisplayBackendFactory g_displayFactory = DesktopViewBackend;
DialogBackend* g_override = nullptr;

bool EnvSet(const char* name) {
  const char* value = std::getenv(name);
  return value && *value;
}

// Shows nothing: every dialog ends with Cancel.
class Headless final : public DialogBackend {
 public:
  void RunModal(ModalRun&) override {}
  int MessageBox(const std::string&, const std::string&, UINT) override { return 0; }
  bool ViewCertificate(const BYTE*, size_t) override { return false; }
};

}  // namespace

Surroundings ProbeSurroundings() {
  Surroundings around;
  around.display = EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY");
  // Opening /dev/tty fails when the process has no controlling terminal; O_NOCTTY keeps the probe
  // from acquiring one.
  const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty >= 0) {
    around.terminal = true;
    ::close(tty);
  }
  return around;
}

BackendKind ChooseBackendKind(const Surroundings& around, bool haveDisplayView) {
  if (around.display && haveDisplayView) return BackendKind::kDisplay;
  if (around.terminal) return BackendKind::kTerminal;
  return BackendKind::kHeadless;
}

void SetDisplayBackendFactory(DisplayBackendFactory factory) { g_displayFactory = factory; }

DialogBackend& HeadlessBackend() {
  static Headless headless;
  return headless;
}

DialogBackend& CurrentBackend() {
  if (g_override) return *g_override;
  const Surroundings around = ProbeSurroundings();
  // The factory runs only when a display is announced. A null result counts as no view, so the
  // choice falls to the terminal or headless backend and kDisplay implies a non-null pointer.
  DialogBackend* display = (around.display && g_displayFactory) ? g_displayFactory() : nullptr;
  switch (ChooseBackendKind(around, display != nullptr)) {
    case BackendKind::kDisplay:
      return *display;
    case BackendKind::kTerminal:
      return TerminalBackend();
    case BackendKind::kHeadless:
      break;
  }
  return HeadlessBackend();
}

}  // namespace platform::ui

namespace platform::ui::testing {

void SetBackendOverride(DialogBackend* backend) { g_override = backend; }

}  // namespace platform::ui::testing
