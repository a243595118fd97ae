// A modal top-level window of the desktop view with its own nested main
// loop.  Windows open one above the other: each new one is transient for the
// one below, which takes no input until it closes.
#pragma once

#include <gtk/gtk.h>

#include <optional>
#include <string>

#include "platform/ui/dialog_template.h"

namespace platform::gtk {

// Library text (the ANSI code page) as UTF-8; a byte that does not convert
// shows as "?".
std::string Utf8(const std::string& ansi);

// The pixel size of dialog units, at the display's resolution.
int DluX(int dlu);
int DluY(int dlu);

// A bitmap as a pixbuf; pixels of the transparent colour (0xBBGGRR) become
// clear.  The caller owns the reference.
GdkPixbuf* PixbufOf(const ui::Bitmap& bitmap, std::optional<uint32_t> transparent = std::nullopt);

class ModalWindow {
 public:
  // A window with a title bar of its own (title and close box) and the
  // style classes of the view (theme.h); cssClass may add one more.
  ModalWindow(const std::string& titleUtf8, const char* cssClass = nullptr);
  ~ModalWindow();
  ModalWindow(const ModalWindow&) = delete;
  ModalWindow& operator=(const ModalWindow&) = delete;

  GtkWindow* Window() const { return window_; }
  // Shows the window and runs events until Close() (at once when it was
  // closed before).
  void Run();
  void Close();

 private:
  GtkWindow* window_;
  GMainLoop* loop_;
  bool closed_ = false;
};

}  // namespace platform::gtk
