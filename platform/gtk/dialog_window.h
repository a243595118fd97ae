// A dialog of a template as a GTK window: every control of the template at
// its place and size, drawn from the state that the running dialog keeps,
// and every user action handed to the dialog as the action of the dialog
// model (platform/ui/dialog.h), so that the dialog's own code runs as it
// would under any other backend.  After each action the window shows the
// controls' state again.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gtk/modal_window.h"
#include "platform/ui/dialog.h"

namespace platform::gtk {

class DialogWindow {
 public:
  explicit DialogWindow(ui::ModalRun& run);
  ~DialogWindow();
  DialogWindow(const DialogWindow&) = delete;
  DialogWindow& operator=(const DialogWindow&) = delete;

  // Shows the window until the dialog ends.
  void Run();

 private:
  // A control's widgets; the state is run_.Controls()[index].
  struct View {
    DialogWindow* owner;
    size_t index;
    GtkWidget* widget = nullptr;  // the one placed in the dialog
    GtkWidget* focus = nullptr;   // the one that takes the focus, if any
    GtkListStore* store = nullptr;
    std::vector<ui::ListRow> shownRows;
    std::vector<std::string> shownItems;
    std::vector<GdkPixbuf*> images;  // of a list's image list, made on use
  };

  const ui::ControlState& State(const View& view) const { return run_.Controls()[view.index]; }
  void Build();
  GtkWidget* MakeWidget(View& view);
  GtkWidget* MakeList(View& view);
  GdkPixbuf* ImageOf(View& view, int image);

  // Shows the state of every control (entries only when withEntries).
  void Sync(bool withEntries = true);
  void SyncList(View& view);
  void SyncCombo(View& view);
  // After a user action: closes the window when the dialog ended, else shows
  // the new state.
  void AfterAction(bool withEntries = true);
  void FocusFirst();
  void MoveFocus(bool forward);

  static void OnClicked(GtkButton*, View* view);
  static void OnEntryChanged(GtkEditable* entry, View* view);
  static gboolean OnEntryIdle(gpointer self);
  static void OnSelectionChanged(GtkTreeSelection* selection, View* view);
  static void OnRowActivated(GtkTreeView*, GtkTreePath* path, GtkTreeViewColumn*, View* view);
  static gboolean OnListPress(GtkWidget* tree, GdkEventButton* event, View* view);
  static void OnComboChanged(GtkComboBox* combo, View* view);
  static gboolean OnKey(GtkWidget*, GdkEventKey* event, DialogWindow* self);
  static gboolean OnDelete(GtkWidget*, GdkEvent*, DialogWindow* self);

  ui::ModalRun& run_;
  ModalWindow window_;
  std::vector<std::unique_ptr<View>> views_;  // in the template's (tab) order
  bool syncing_ = false;
  guint entryIdle_ = 0;
};

}  // namespace platform::gtk
