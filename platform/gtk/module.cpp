// Entry of the GTK view module: the backend that shows the dialogs, message
// boxes and certificate views as GTK windows.  The library loads this module
// only when a display is set (platform/ui/desktop_view.cpp) and calls its
// one export, which connects to the display.
#include <gtk/gtk.h>

#include "platform/gtk/dialog_window.h"
#include "platform/gtk/modal_window.h"
#include "platform/gtk/small_windows.h"
#include "platform/gtk/theme.h"
#include "platform/ui/backend.h"

namespace platform::gtk {
namespace {

class GtkBackend final : public ui::DialogBackend {
 public:
  void RunModal(ui::ModalRun& run) override {
    run.Start();
    if (run.Ended()) return;
    DialogWindow window(run);
    window.Run();
  }

  int MessageBox(const std::string& text, const std::string& caption, UINT type) override {
    ShowMessage(Utf8(text), Utf8(caption), type);
    return IDOK;
  }

  bool ViewCertificate(const BYTE* der, size_t size) override { return ShowCertificate(der, size); }
};

}  // namespace
}  // namespace platform::gtk

// The backend, or NULL when the display cannot be opened.
extern "C" __attribute__((visibility("default"))) platform::ui::DialogBackend* KeysignGtkBackend() {
  if (!gtk_init_check(nullptr, nullptr)) return nullptr;
  platform::gtk::InstallTheme();
  static platform::gtk::GtkBackend backend;
  return &backend;
}
