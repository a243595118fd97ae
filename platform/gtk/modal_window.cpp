/*
 * Runs modal windows, each in a nested main loop of its own, and turns library text, dialog units
 * and bitmaps into the forms GTK takes. The open windows share one stack: the constructor makes
 * the window on top the parent of the new one and then pushes it, and the destructor takes it off
 * again. Run() blocks until a signal handler calls Close().
 */
#include "platform/gtk/modal_window.h"

#include <vector>

#include "platform/gtk/theme.h"
#include "platform/os/codepage.h"

namespace platform::gtk {
namespace {

// The open windows, lowest first.
std::vector<GtkWindow*> g_open;

// GDK reports a negative resolution when none is set, which counts as 96 dpi here; 144 dpi gives
// 1.5.
double Scale() {
  const double dpi = gdk_screen_get_resolution(gdk_screen_get_default());
  return dpi > 0 ? dpi / 96.0 : 1.0;
}

}  // namespace

std::string Utf8(const std::string& ansi) {
  if (auto text = AnsiToUtf8(ansi)) return std::move(*text);  // no copy left behind
  // One failed conversion sends the whole string down this path: every byte from 0x80 up becomes
  // "?", so the result is plain ASCII and thus valid UTF-8, which GTK needs.
  std::string plain = ansi;
  for (char& c : plain) {
    if (static_cast<unsigned char>(c) >= 0x80) c = '?';
  }
  return plain;
}

// The 0.5 makes the cast round to the nearest pixel: 15 pixels at 144 dpi give 22.5 + 0.5, so 23.
int DluX(int dlu) { return static_cast<int>(ui::DluToPixelsX(dlu) * Scale() + 0.5); }
int DluY(int dlu) { return static_cast<int>(ui::DluToPixelsY(dlu) * Scale() + 0.5); }

GdkPixbuf* PixbufOf(const ui::Bitmap& bitmap, std::optional<uint32_t> transparent) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, bitmap.width, bitmap.height);
  if (!pixbuf) return nullptr;
  const int stride = gdk_pixbuf_get_rowstride(pixbuf);
  guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
  const BYTE* src = bitmap.rgb.data();
  for (int y = 0; y < bitmap.height; ++y) {
    // Pixbuf rows may end in padding, so each starts at its stride, while the source is read as
    // packed triples and needs width * height * 3 bytes.
    guchar* dst = pixels + static_cast<ptrdiff_t>(y) * stride;
    for (int x = 0; x < bitmap.width; ++x, src += 3, dst += 4) {
      // Red is the low byte: the bytes FF 00 80 make 0x8000FF.
      const uint32_t colour = src[0] | (src[1] << 8) | (static_cast<uint32_t>(src[2]) << 16);
      dst[0] = src[0];
      dst[1] = src[1];
      dst[2] = src[2];
      dst[3] = (transparent && colour == *transparent) ? 0 : 255;
    }
  }
  return pixbuf;
}

ModalWindow::ModalWindow(const std::string& titleUtf8, const char* cssClass)
    : window_(GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL))), loop_(g_main_loop_new(nullptr, FALSE)) {
  // This reference keeps window_ valid through gtk_widget_destroy() until the destructor's own
  // unref.
  g_object_ref_sink(window_);
  gtk_window_set_title(window_, titleUtf8.c_str());
  gtk_window_set_resizable(window_, FALSE);
  gtk_window_set_modal(window_, TRUE);
  gtk_window_set_type_hint(window_, GDK_WINDOW_TYPE_HINT_DIALOG);
  if (!g_open.empty()) {
    gtk_window_set_transient_for(window_, g_open.back());
    gtk_window_set_position(window_, GTK_WIN_POS_CENTER_ON_PARENT);
  } else {
    gtk_window_set_position(window_, GTK_WIN_POS_CENTER);
  }
  // A close box and the title at the left, as the dialogs have it; the
  // bar's own title names the window to the window manager.
  GtkWidget* bar = gtk_header_bar_new();
  gtk_header_bar_set_title(GTK_HEADER_BAR(bar), titleUtf8.c_str());
  GtkWidget* title = gtk_label_new(titleUtf8.c_str());
  gtk_label_set_xalign(GTK_LABEL(title), 0.0f);
  gtk_widget_set_hexpand(title, TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(title), "title");
  gtk_header_bar_set_custom_title(GTK_HEADER_BAR(bar), title);
  gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(bar), TRUE);
  gtk_header_bar_set_decoration_layout(GTK_HEADER_BAR(bar), ":close");
  gtk_window_set_titlebar(window_, bar);
  StyleWindow(GTK_WIDGET(window_), cssClass);
  g_open.push_back(window_);
}

ModalWindow::~ModalWindow() {
  std::erase(g_open, window_);
  gtk_widget_destroy(GTK_WIDGET(window_));
  g_object_unref(window_);
  g_main_loop_unref(loop_);
  // Let the window go from the screen before the caller goes on.
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

void ModalWindow::Run() {
  // Quitting a loop that does not run yet has no effect, so without the flag an early Close()
  // would be lost and the loop would never end.
  if (closed_) return;
  gtk_widget_show_all(GTK_WIDGET(window_));
  gtk_window_present(window_);
  g_main_loop_run(loop_);
}

void ModalWindow::Close() {
  closed_ = true;
  g_main_loop_quit(loop_);
}

}  // namespace platform::gtk
