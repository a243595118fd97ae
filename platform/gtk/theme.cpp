/*
 * Styles the view's windows through CSS providers added to the default screen. The general sheet
 * goes in once and matches windows that StyleWindow() has marked, while FontClass() adds one small
 * sheet for each template id and returns the class that selects it. Since providers act on the
 * whole screen, the class names alone keep the rules away from a host program's windows. A display
 * must be open before a sheet is added.
 */
#include "platform/gtk/theme.h"

#include <set>
#include <string>

#include "platform/gtk/modal_window.h"

namespace platform::gtk {
namespace {

// Families tried after a template's own, in order: the Windows faces
// first, then the Debian CJK fonts.
constexpr const char* kFallbackFamilies =
    "\"SimSun\", \"Microsoft YaHei\", \"Noto Sans CJK SC\", \"WenQuanYi Micro Hei\", sans-serif";

// Every selector starts at window.keysign, and a new rule must do the same or it would restyle the
// host program. The zero minimum sizes and small paddings undo those of the desktop theme, which
// could otherwise make a control larger than its size request, such as the 75 by 23 of the message
// box button. The classes title, face, default, message and the certificate ones are set where the
// widgets are made, so a rename has to be done in both places. Fonts are left to the rule that
// InstallTheme() appends.
constexpr const char* kStyleSheet = R"css(
window.keysign { background-color: #f0f0f0; color: #000000; }
window.keysign label { color: #000000; }
window.keysign label:disabled { color: #6d6d6d; }

window.keysign headerbar {
  min-height: 0; padding: 0 0 0 8px; margin: 0;
  background-image: none; background-color: #ffffff;
  border: none; border-bottom: 1px solid #dadada; border-radius: 0; box-shadow: none;
}
window.keysign headerbar label.title { font-weight: normal; }
window.keysign headerbar button.titlebutton {
  min-height: 0; min-width: 0; padding: 5px 14px; margin: 0;
  border: none; border-radius: 0; background-image: none; background-color: transparent;
  box-shadow: none; color: #000000; -gtk-icon-shadow: none;
}
window.keysign headerbar button.titlebutton:hover { background-color: #e81123; color: #ffffff; }
window.keysign decoration { margin: 0; padding: 0; border-radius: 0; border: 1px solid #8a8a8a; box-shadow: none; }
window.keysign.solid-csd { margin: 0; padding: 0; border: none; border-radius: 0; box-shadow: none; }

window.keysign button {
  min-height: 0; min-width: 0; padding: 0 4px;
  border: 1px solid #adadad; border-radius: 2px; box-shadow: none; text-shadow: none;
  background-image: linear-gradient(#f2f2f2, #ebebeb 45%, #dddddd 55%, #cfcfcf);
  color: #000000;
}
window.keysign button:hover {
  border-color: #3c7fb1;
  background-image: linear-gradient(#eaf6fd, #d9f0fc 45%, #bee6fd 55%, #a7d9f5);
}
window.keysign button:active, window.keysign button:checked {
  border-color: #2c628b;
  background-image: linear-gradient(#e5f4fc, #c4e5f6 45%, #98d1ef 55%, #68b3db);
}
window.keysign button.default { border-color: #3399ff; box-shadow: inset 0 0 0 1px #a8d8f8; }
window.keysign button:disabled {
  border-color: #bfbfbf; background-image: none; background-color: #f4f4f4; box-shadow: none;
}
window.keysign button:disabled label { color: #838383; }

window.keysign entry {
  min-height: 0; padding: 0 3px; border: 1px solid #abadb3; border-radius: 0;
  background-image: none; background-color: #ffffff; color: #000000; box-shadow: none;
}
window.keysign entry:focus { border-color: #3399ff; }

window.keysign combobox button { padding: 0 2px 0 4px; }
window.keysign combobox arrow { min-width: 12px; min-height: 12px; }

window.keysign frame.groupbox > border { border: 1px solid #c4ccd2; border-radius: 3px; }
window.keysign frame.groupbox > label { padding: 0 2px; margin-left: 6px; }

window.keysign scrolledwindow.bordered { border: 1px solid #828790; }
window.keysign treeview.view { background-color: #ffffff; color: #000000; border-color: #f0f0f0; }
window.keysign treeview.view:selected { background-color: #3399ff; color: #ffffff; }
window.keysign treeview.view:selected:backdrop { background-color: #cde8ff; color: #000000; }
window.keysign treeview.view.grid-line { border-color: #f0f0f0; }
window.keysign treeview.view header button {
  padding: 1px 4px; border-style: solid; border-width: 0 1px 1px 0; border-color: #e5e5e5;
  border-radius: 0; background-image: none; background-color: #ffffff; color: #000000;
}
window.keysign treeview.view header button:hover { background-color: #d9ebf9; border-color: #bcdcf4; }

window.keysign .face { background-color: #ffffff; }
window.keysign.message-box .face { padding: 24px 28px 24px 20px; }
window.keysign.certificate-view .face { padding: 14px 16px; }
window.keysign separator { background-color: #e0e0e0; min-height: 1px; }
window.keysign .message { padding: 4px 0; }
window.keysign .certificate-heading { font-weight: bold; }
window.keysign .certificate-field { color: #404040; }
)css";

// Applies a sheet to all windows of the default screen, those already open included. Nothing here
// removes a provider, so each call adds one for good; callers guard against repeats.
void AddStyleSheet(const std::string& css) {
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider, css.c_str(), static_cast<gssize>(css.size()), nullptr);
  // Application priority ranks above the desktop theme and below the user's own style file.
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  // The screen holds its own reference, so the provider lives on after this one is dropped.
  g_object_unref(provider);
}

}  // namespace

void InstallTheme() {
  // The initialiser of a local static runs on the first call only, so later calls add no second
  // sheet.
  static const bool installed = [] {
    // The std::string in the middle is needed: two character pointers cannot be added. The rule
    // names the window and also all its descendants, because a font that the theme sets directly
    // on a child would win over an inherited one.
    AddStyleSheet(kStyleSheet + std::string("window.keysign, window.keysign * { font-family: ") +
                  kFallbackFamilies + "; font-size: 9pt; }\n");
    return true;
  }();
  (void)installed;
}

void StyleWindow(GtkWidget* window, const char* cssClass) {
  GtkStyleContext* style = gtk_widget_get_style_context(window);
  // Without this class no rule of the general sheet matches the window or anything in it.
  gtk_style_context_add_class(style, "keysign");
  if (cssClass) gtk_style_context_add_class(style, cssClass);
}

// Template 102 gives "keysign-font-102". The id alone is the key: a later call with the same id
// gets the class with the font, size and weight of the first call.
std::string FontClass(const ui::DialogTemplate& tmpl) {
  static std::set<int> done;
  const std::string name = "keysign-font-" + std::to_string(tmpl.id);
  // insert() reports true only for a new id, so the sheet is added once however often the dialog
  // opens.
  if (done.insert(tmpl.id).second) {
    // The style sheet has to be UTF-8, and the font name is library text. A template without a
    // font gets an empty family name, which leaves the choice to the fallbacks.
    const std::string family = Utf8(tmpl.font ? tmpl.font : "");
    std::string selector = "window." + name;
    // Weighs the same as the general font rule, so for a window with both classes the sheet added
    // later wins; InstallTheme() therefore has to run first.
    AddStyleSheet(selector + ", " + selector + " * { font-family: \"" + family + "\", " + kFallbackFamilies +
                  "; font-size: " + std::to_string(tmpl.pointSize) + "pt; font-weight: " +
                  std::to_string(tmpl.weight) + "; }\n");
  }
  return name;
}

}  // namespace platform::gtk
