/*
 * Builds the message box and the certificate view, both as a white face that Frame() sets above a
 * strip with the one button. Each window is a local ModalWindow whose Run() blocks until the
 * button, Escape or the close box calls Close(), and leaving the function destroys it. A
 * certificate is decoded first, so one that fails opens no window.
 */
#include "platform/gtk/small_windows.h"

#include <gdk/gdkkeysyms.h>

#include "platform/gtk/cert_summary.h"
#include "platform/gtk/modal_window.h"

namespace platform::gtk {
namespace {

// Keeps only the icon bits of the type: 0x31 becomes 0x30, the warning, whatever buttons the low
// bits ask for.
constexpr UINT kIconMask = 0xF0;

const char* IconName(UINT type) {
  switch (type & kIconMask) {
    case 0x10:
      return "dialog-error";
    case 0x20:
      return "dialog-question";
    case 0x30:
      return "dialog-warning";
    case 0x40:
      return "dialog-information";
    default:
      // The caller then packs no image, and the text stands alone.
      return nullptr;
  }
}

gboolean CloseOnEscape(GtkWidget*, GdkEventKey* event, ModalWindow* window) {
  // FALSE passes other keys on, so that Enter and Space still reach the focused button.
  if (event->keyval != GDK_KEY_Escape) return FALSE;
  window->Close();
  return TRUE;
}

gboolean CloseOnDelete(GtkWidget*, GdkEvent*, ModalWindow* window) {
  window->Close();
  // TRUE stops GTK from destroying the window itself; that is left to the destructor of
  // ModalWindow, which still uses the pointer.
  return TRUE;
}

void CloseOnClick(GtkButton*, ModalWindow* window) { window->Close(); }

// The white face of a window above its grey button strip with one "确定"
// button at the right; the button has the focus.
GtkWidget* Frame(ModalWindow& window, GtkWidget* face) {
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(face), "face");
  gtk_box_pack_start(GTK_BOX(box), face, TRUE, TRUE, 0);
  GtkWidget* strip = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_margin_top(strip, 10);
  gtk_widget_set_margin_bottom(strip, 10);
  gtk_widget_set_margin_end(strip, 12);
  GtkWidget* ok = gtk_button_new_with_label("确定");
  gtk_widget_set_size_request(ok, 75, 23);
  gtk_style_context_add_class(gtk_widget_get_style_context(ok), "default");
  gtk_box_pack_end(GTK_BOX(strip), ok, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(box), strip, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(window.Window()), box);
  // The handlers keep the address of the caller's ModalWindow, so it must stay in place until its
  // widgets are destroyed.
  g_signal_connect(ok, "clicked", G_CALLBACK(CloseOnClick), &window);
  g_signal_connect(window.Window(), "key-press-event", G_CALLBACK(CloseOnEscape), &window);
  g_signal_connect(window.Window(), "delete-event", G_CALLBACK(CloseOnDelete), &window);
  // The button must already sit inside the window here, since the focus is kept by the top-level
  // window.
  gtk_widget_grab_focus(ok);
  return box;
}

GtkWidget* Label(const std::string& text, const char* cssClass = nullptr) {
  GtkWidget* label = gtk_label_new(text.c_str());
  gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
  gtk_label_set_yalign(GTK_LABEL(label), 0.0f);
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  // Breaks inside a word when it is too long for a line, as a long run of digits without spaces
  // can be.
  gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
  if (cssClass) gtk_style_context_add_class(gtk_widget_get_style_context(label), cssClass);
  return label;
}

}  // namespace

void ShowMessage(const std::string& textUtf8, const std::string& captionUtf8, UINT type) {
  ModalWindow window(captionUtf8, "message-box");
  GtkWidget* face = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  if (const char* icon = IconName(type)) {
    gtk_box_pack_start(GTK_BOX(face), gtk_image_new_from_icon_name(icon, GTK_ICON_SIZE_DIALOG), FALSE, FALSE, 0);
  }
  GtkWidget* text = Label(textUtf8, "message");
  // Without a limit the label would ask for the width of its longest line; 40 characters make it
  // wrap, and the size request below keeps short texts at 160 pixels or more.
  gtk_label_set_max_width_chars(GTK_LABEL(text), 40);
  gtk_widget_set_valign(text, GTK_ALIGN_CENTER);
  gtk_widget_set_size_request(text, 160, -1);
  gtk_box_pack_start(GTK_BOX(face), text, TRUE, TRUE, 0);
  Frame(window, face);
  window.Run();
}

bool ShowCertificate(const uint8_t* der, size_t size) {
  const auto summary = SummarizeCertificate(der, size);
  if (!summary) return false;
  ModalWindow window("证书", "certificate-view");
  GtkWidget* face = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_box_pack_start(GTK_BOX(face), Label("证书信息", "certificate-heading"), FALSE, FALSE, 0);

  GtkWidget* grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 12);
  // The rows point into summary, which therefore has to outlive the loop. Their order matters: the
  // separator below goes in by position.
  const std::pair<const char*, const std::string*> rows[] = {
      {"颁发给：", &summary->subjectName},
      {"颁发者：", &summary->issuerName},
      {"有效期从：", &summary->validFrom},
      {"到：", &summary->validTo},
      {"使用者：", &summary->subject},
      {"颁发者名称：", &summary->issuer},
      {"序列号：", &summary->serial},
      {"密钥用法：", &summary->keyUsage},
      {"签名算法：", &summary->signatureAlgorithm},
      {"指纹 (SHA1)：", &summary->sha1},
  };
  // Counts grid rows, not entries: the first four entries take rows 0 to 3, the separator takes 4
  // and moves top to 5, so the test for 4 cannot hold twice, and the other six entries take 5 to
  // 10.
  int top = 0;
  for (const auto& [name, value] : rows) {
    // The names and dates above, the fields of the certificate below.
    if (top == 4) {
      gtk_grid_attach(GTK_GRID(grid), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), 0, top++, 2, 1);
    }
    gtk_grid_attach(GTK_GRID(grid), Label(name, "certificate-field"), 0, top, 1, 1);
    GtkWidget* text = Label(value->empty() ? "(无)" : *value);
    // Lets the user copy the value. Selectable labels can take the focus too, which Frame() gives
    // to the button.
    gtk_label_set_selectable(GTK_LABEL(text), TRUE);
    gtk_label_set_max_width_chars(GTK_LABEL(text), 56);
    gtk_widget_set_size_request(text, 380, -1);
    gtk_widget_set_hexpand(text, TRUE);
    gtk_grid_attach(GTK_GRID(grid), text, 1, top, 1, 1);
    ++top;
  }
  gtk_box_pack_start(GTK_BOX(face), grid, TRUE, TRUE, 0);
  Frame(window, face);
  window.Run();
  // True means that the certificate was shown; it says nothing about its validity.
  return true;
}

}  // namespace platform::gtk
