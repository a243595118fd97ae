/*
 * Shows a ui::ModalRun as a GTK window and passes the user's actions back to it. The run holds the
 * state of the controls and the widgets mirror it: Build makes one View and widget for each
 * control, and Sync copies the state into them. Handlers for clicks, typing, selections and
 * closing call the run and then AfterAction, which closes the window or syncs it again. While Sync
 * writes to widgets, syncing_ is set, so that the signals this causes are not taken for actions of
 * the user. Entries need an extra, delayed Sync, since their text cannot well be changed inside
 * their own change signal.
 */
#include "platform/gtk/dialog_window.h"

#include <gdk/gdkkeysyms.h>

#include "platform/gtk/theme.h"
#include "platform/os/codepage.h"
#include "platform/os/secret_text.h"

namespace platform::gtk {
namespace {

using ui::ControlKind;
using ui::ControlState;

// The button type is a number in the low style bits, not a flag, so it is masked and compared
// whole.
bool IsGroupBox(const ControlState& c) {
  return c.kind == ControlKind::kButton && (c.style & BS_TYPEMASK) == BS_GROUPBOX;
}

// The closed height of a drop-down list: one line of the font and its frame.
constexpr int kComboHeightDlu = 14;

// The -1 for no selection is the same value that SelectRow is given for it, so the two can be
// compared.
int FirstSelectedRow(const ControlState& list) {
  for (size_t i = 0; i < list.rows.size(); ++i) {
    if (list.rows[i].state & LVIS_SELECTED) return static_cast<int>(i);
  }
  return -1;
}

// Row states are left out on purpose: a changed selection must not make SyncList rebuild the whole
// list.
bool SameRows(const std::vector<ui::ListRow>& a, const std::vector<ui::ListRow>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].texts != b[i].texts || a[i].image != b[i].image) return false;
  }
  return true;
}

void SetLabelText(GtkWidget* widget, const std::string& utf8) {
  // Sync runs after each action, so a label whose text has not changed is left alone to spare a
  // new layout.
  if (utf8 != gtk_label_get_text(GTK_LABEL(widget))) gtk_label_set_text(GTK_LABEL(widget), utf8.c_str());
}

}  // namespace

DialogWindow::DialogWindow(ui::ModalRun& run)
    : run_(run), window_(Utf8(run.Template().caption ? run.Template().caption : ""), FontClass(run.Template()).c_str()) {
  Build();
}

DialogWindow::~DialogWindow() {
  // The idle source holds a bare pointer to this object and would otherwise run after it is gone.
  if (entryIdle_) g_source_remove(entryIdle_);
  // A typed PIN does not wait in an entry's buffer for the window to go
  // (the buffer overwrites what it deletes).
  syncing_ = true;
  // With syncing_ set, the change signals from emptying the entries return early instead of
  // reaching the run as deletions.
  for (auto& view : views_) {
    if (view->widget && GTK_IS_ENTRY(view->widget)) {
      gtk_entry_buffer_delete_text(gtk_entry_get_buffer(GTK_ENTRY(view->widget)), 0, -1);
    }
  }
  for (auto& view : views_) {
    // These are the references ImageOf cached; the list store holds its own to the images it
    // shows.
    for (GdkPixbuf* image : view->images) {
      if (image) g_object_unref(image);
    }
  }
}

void DialogWindow::Build() {
  const ui::DialogTemplate& tmpl = run_.Template();
  GtkWidget* fixed = gtk_fixed_new();
  gtk_widget_set_size_request(fixed, DluX(tmpl.cx), DluY(tmpl.cy));
  gtk_container_add(GTK_CONTAINER(window_.Window()), fixed);

  const auto& controls = run_.Controls();
  for (size_t i = 0; i < controls.size(); ++i) {
    // Signal handlers keep the address of a View, so each one is allocated by itself and stays put
    // while the vector grows.
    auto view = std::make_unique<View>();
    view->owner = this;
    view->index = i;
    views_.push_back(std::move(view));
  }
  // Group boxes first, so that they lie under the controls they frame.
  for (bool groups : {true, false}) {
    for (auto& view : views_) {
      const ControlState& c = State(*view);
      if (IsGroupBox(c) != groups) continue;
      GtkWidget* widget = MakeWidget(*view);
      const ui::DluRect& r = c.tmpl->rect;
      // A combo box's height in the template includes its dropped list: 80 units become 14, while
      // 12 stay 12.
      const int height = c.kind == ControlKind::kComboBox ? std::min(r.cy, kComboHeightDlu) : r.cy;
      // A picture keeps its own size instead of being given the rectangle of the template.
      if (!(c.kind == ControlKind::kStatic && c.bitmap)) gtk_widget_set_size_request(widget, DluX(r.cx), DluY(height));
      gtk_fixed_put(GTK_FIXED(fixed), widget, DluX(r.x), DluY(r.y));
      view->widget = widget;
    }
  }
  g_signal_connect(window_.Window(), "key-press-event", G_CALLBACK(OnKey), this);
  g_signal_connect(window_.Window(), "delete-event", G_CALLBACK(OnDelete), this);
  // Lists and combo boxes are still empty here and get their rows from this first Sync, which
  // passes over a view without a widget and so has to come last.
  Sync();
}

// Returns the widget that Build places and sets view.focus for the kinds that can take the
// keyboard. Group boxes, labels and pictures leave it null, which keeps them out of FocusFirst and
// MoveFocus.
GtkWidget* DialogWindow::MakeWidget(View& view) {
  const ControlState& c = State(view);
  const std::string text = Utf8(c.text);
  switch (c.kind) {
    case ControlKind::kButton: {
      if (IsGroupBox(c)) {
        GtkWidget* frame = gtk_frame_new(text.c_str());
        gtk_frame_set_label_align(GTK_FRAME(frame), 0.0f, 0.5f);
        gtk_style_context_add_class(gtk_widget_get_style_context(frame), "groupbox");
        return frame;
      }
      GtkWidget* button = gtk_button_new_with_label(text.c_str());
      gtk_widget_set_can_focus(button, (c.style & WS_TABSTOP) != 0);
      if ((c.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) {
        gtk_style_context_add_class(gtk_widget_get_style_context(button), "default");
        gtk_widget_set_can_default(button, TRUE);
        gtk_window_set_default(window_.Window(), button);
      }
      g_signal_connect(button, "clicked", G_CALLBACK(OnClicked), &view);
      view.focus = button;
      return button;
    }
    case ControlKind::kEdit: {
      GtkWidget* entry = gtk_entry_new();
      // GTK's default width for an entry could exceed the rectangle; with one character as its
      // wish, the size request decides.
      gtk_entry_set_width_chars(GTK_ENTRY(entry), 1);
      gtk_entry_set_has_frame(GTK_ENTRY(entry), (c.style & WS_BORDER) != 0);
      if (c.passwordChar) {
        gtk_entry_set_visibility(GTK_ENTRY(entry), FALSE);
        gtk_entry_set_invisible_char(GTK_ENTRY(entry), static_cast<gunichar>(c.passwordChar));
        gtk_entry_set_input_purpose(GTK_ENTRY(entry), GTK_INPUT_PURPOSE_PASSWORD);
      }
      // A limit of 0 leaves the entry without a maximum length.
      if (c.limit) gtk_entry_set_max_length(GTK_ENTRY(entry), static_cast<gint>(c.limit));
      SecretText typed;  // an edit's text may be a PIN
      typed.Adopt(Utf8(c.text));
      gtk_entry_set_text(GTK_ENTRY(entry), typed.c_str());
      // Connected after the first text is set, so that this text is not reported as typed.
      g_signal_connect(entry, "changed", G_CALLBACK(OnEntryChanged), &view);
      view.focus = entry;
      return entry;
    }
    case ControlKind::kStatic: {
      if (c.bitmap) {
        GdkPixbuf* pixbuf = PixbufOf(*c.bitmap);
        GtkWidget* image = gtk_image_new_from_pixbuf(pixbuf);
        // The image widget has its own reference by now.
        if (pixbuf) g_object_unref(pixbuf);
        return image;
      }
      GtkWidget* label = gtk_label_new(text.c_str());
      gtk_label_set_xalign(GTK_LABEL(label), 0.0f);
      gtk_label_set_yalign(GTK_LABEL(label), 0.0f);
      // One line in the control's width: the rectangle decides the size.
      gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
      gtk_label_set_max_width_chars(GTK_LABEL(label), 1);
      return label;
    }
    case ControlKind::kListView:
      return MakeList(view);
    case ControlKind::kComboBox: {
      GtkWidget* combo = gtk_combo_box_text_new();
      g_signal_connect(combo, "changed", G_CALLBACK(OnComboChanged), &view);
      view.focus = combo;
      return combo;
    }
  }
  // A kind not handled above still gets a widget, so Build has something to place.
  return gtk_label_new("");
}

// Builds the tree view in a scroller, without rows. Column 0 of the model is the icon and list
// column i is model column i + 1, so three list columns make four model columns; SyncList relies
// on the same numbering.
GtkWidget* DialogWindow::MakeList(View& view) {
  const ControlState& c = State(view);
  const size_t columns = c.columns.size();
  std::vector<GType> types(columns + 1, G_TYPE_STRING);
  types[0] = GDK_TYPE_PIXBUF;
  view.store = gtk_list_store_newv(static_cast<gint>(types.size()), types.data());

  GtkWidget* tree = gtk_tree_view_new_with_model(GTK_TREE_MODEL(view.store));
  // From here on view.store is a borrowed pointer, good for as long as the tree lives.
  g_object_unref(view.store);  // the tree holds it
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(tree), (c.style & LVS_REPORT) != 0);
  gtk_tree_view_set_enable_search(GTK_TREE_VIEW(tree), FALSE);
  if (c.exStyle & LVS_EX_GRIDLINES) gtk_tree_view_set_grid_lines(GTK_TREE_VIEW(tree), GTK_TREE_VIEW_GRID_LINES_BOTH);
  GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(tree));
  gtk_tree_selection_set_mode(selection, (c.style & LVS_SINGLESEL) ? GTK_SELECTION_SINGLE : GTK_SELECTION_MULTIPLE);

  for (size_t i = 0; i < columns; ++i) {
    const ui::ListColumn& column = c.columns[i];
    GtkTreeViewColumn* col = gtk_tree_view_column_new();
    gtk_tree_view_column_set_title(col, Utf8(column.heading).c_str());
    // The first column of a list is always left-aligned and carries the icon.
    const float align = (i > 0 && column.format == LVCFMT_CENTER) ? 0.5f : 0.0f;
    gtk_tree_view_column_set_alignment(col, align);
    if (i == 0 && c.smallImages) {
      GtkCellRenderer* icon = gtk_cell_renderer_pixbuf_new();
      gtk_tree_view_column_pack_start(col, icon, FALSE);
      gtk_tree_view_column_add_attribute(col, icon, "pixbuf", 0);
    }
    GtkCellRenderer* cell = gtk_cell_renderer_text_new();
    g_object_set(cell, "xalign", align, "ellipsize", PANGO_ELLIPSIZE_END, nullptr);
    gtk_tree_view_column_pack_start(col, cell, TRUE);
    gtk_tree_view_column_add_attribute(col, cell, "text", static_cast<gint>(i + 1));
    gtk_tree_view_column_set_sizing(col, GTK_TREE_VIEW_COLUMN_FIXED);
    gtk_tree_view_column_set_resizable(col, TRUE);
    // A column without width is hidden rather than left out, so the numbering of the model does
    // not shift.
    if (column.width > 0) {
      gtk_tree_view_column_set_fixed_width(col, column.width);
    } else {
      gtk_tree_view_column_set_visible(col, FALSE);
    }
    gtk_tree_view_append_column(GTK_TREE_VIEW(tree), col);
  }
  g_signal_connect(selection, "changed", G_CALLBACK(OnSelectionChanged), &view);
  g_signal_connect(tree, "row-activated", G_CALLBACK(OnRowActivated), &view);
  g_signal_connect(tree, "button-press-event", G_CALLBACK(OnListPress), &view);

  GtkWidget* scroller = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroller), GTK_POLICY_AUTOMATIC, GTK_POLICY_AUTOMATIC);
  if (c.style & WS_BORDER) gtk_style_context_add_class(gtk_widget_get_style_context(scroller), "bordered");
  gtk_container_add(GTK_CONTAINER(scroller), tree);
  // The caller places the scroller, but the keyboard focus and SyncList need the tree inside it.
  view.focus = tree;
  return scroller;
}

// Makes each picture on first use and keeps it in view.images, which owns it, so callers must not
// release the result. An index outside the image list gives nullptr, a row without an icon.
GdkPixbuf* DialogWindow::ImageOf(View& view, int image) {
  const CImageList* list = State(view).smallImages;
  if (!list || image < 0 || image >= list->GetImageCount()) return nullptr;
  if (view.images.size() < static_cast<size_t>(list->GetImageCount())) view.images.resize(list->GetImageCount());
  // A reference into the cache, so the assignment below fills the slot.
  GdkPixbuf*& pixbuf = view.images[static_cast<size_t>(image)];
  if (!pixbuf) {
    const CImageList::Image& source = list->Images()[static_cast<size_t>(image)];
    pixbuf = PixbufOf(source.bitmap, source.mask);
  }
  return pixbuf;
}

// Nothing in the loop may return early: syncing_ would stay set and later actions would be
// ignored. With withEntries false the entries keep their text, as is needed while one of them is
// reporting a change.
void DialogWindow::Sync(bool withEntries) {
  syncing_ = true;
  for (auto& view : views_) {
    const ControlState& c = State(*view);
    if (!view->widget) continue;
    gtk_widget_set_sensitive(view->widget, c.enabled);
    switch (c.kind) {
      case ControlKind::kButton:
        if (IsGroupBox(c)) {
          gtk_frame_set_label(GTK_FRAME(view->widget), Utf8(c.text).c_str());
        } else {
          gtk_button_set_label(GTK_BUTTON(view->widget), Utf8(c.text).c_str());
        }
        break;
      case ControlKind::kEdit:
        if (withEntries) {
          SecretText text;
          text.Adopt(Utf8(c.text));
          // Setting an equal text would still move the cursor, so it is compared first; after a
          // real change the cursor goes to the end.
          if (text.str() != gtk_entry_get_text(GTK_ENTRY(view->widget))) {
            gtk_entry_set_text(GTK_ENTRY(view->widget), text.c_str());
            gtk_editable_set_position(GTK_EDITABLE(view->widget), -1);
          }
        }
        break;
      case ControlKind::kStatic:
        if (!c.bitmap) SetLabelText(view->widget, Utf8(c.text));
        break;
      case ControlKind::kListView:
        SyncList(*view);
        break;
      case ControlKind::kComboBox:
        SyncCombo(*view);
        break;
    }
  }
  syncing_ = false;
}

void DialogWindow::SyncList(View& view) {
  const ControlState& c = State(view);
  // Rebuilding would lose the scroll position, so it is done just when texts or icons differ from
  // those shown.
  if (!SameRows(view.shownRows, c.rows)) {
    gtk_list_store_clear(view.store);
    for (const ui::ListRow& row : c.rows) {
      GtkTreeIter iter;
      gtk_list_store_append(view.store, &iter);
      gtk_list_store_set(view.store, &iter, 0, ImageOf(view, row.image), -1);
      for (size_t i = 0; i < c.columns.size(); ++i) {
        // A list column shows the text its subItem names, which need not be its own position. A
        // negative subItem counts as 0, and a row with too few texts gets an empty cell.
        const size_t sub = static_cast<size_t>(std::max(0, c.columns[i].subItem));
        const std::string text = sub < row.texts.size() ? Utf8(row.texts[sub]) : std::string();
        gtk_list_store_set(view.store, &iter, static_cast<gint>(i + 1), text.c_str(), -1);
      }
    }
    view.shownRows = c.rows;
  }
  GtkTreeView* tree = GTK_TREE_VIEW(view.focus);
  GtkTreeSelection* selection = gtk_tree_view_get_selection(tree);
  // The selection is applied on each call, since it can change while the rows stay the same and a
  // rebuild clears it.
  for (size_t i = 0; i < c.rows.size(); ++i) {
    GtkTreePath* path = gtk_tree_path_new_from_indices(static_cast<gint>(i), -1);
    if (c.rows[i].state & LVIS_SELECTED) {
      gtk_tree_selection_select_path(selection, path);
    } else {
      gtk_tree_selection_unselect_path(selection, path);
    }
    gtk_tree_path_free(path);
  }
}

void DialogWindow::SyncCombo(View& view) {
  const ControlState& c = State(view);
  GtkComboBoxText* combo = GTK_COMBO_BOX_TEXT(view.widget);
  if (view.shownItems != c.items) {
    gtk_combo_box_text_remove_all(combo);
    for (const std::string& item : c.items) gtk_combo_box_text_append_text(combo, Utf8(item).c_str());
    view.shownItems = c.items;
  }
  // Comes after the refill, because emptying the combo box also drops its active item.
  if (gtk_combo_box_get_active(GTK_COMBO_BOX(combo)) != c.curSel) gtk_combo_box_set_active(GTK_COMBO_BOX(combo), c.curSel);
}

// The common end of the handlers: an action may have ended the dialog, and otherwise may have
// changed any control, so the whole window is synced.
void DialogWindow::AfterAction(bool withEntries) {
  if (run_.Ended()) {
    window_.Close();
  } else {
    Sync(withEntries);
  }
}

// The views are in the order of the template's controls, so this is the first enabled tab stop of
// the template.
void DialogWindow::FocusFirst() {
  for (auto& view : views_) {
    const ControlState& c = State(*view);
    if (view->focus && (c.style & WS_TABSTOP) && c.enabled) {
      gtk_widget_grab_focus(view->focus);
      return;
    }
  }
}

void DialogWindow::MoveFocus(bool forward) {
  std::vector<View*> stops;
  for (auto& view : views_) {
    if (view->focus && (State(*view).style & WS_TABSTOP)) stops.push_back(view.get());
  }
  if (stops.empty()) return;
  GtkWidget* focused = gtk_window_get_focus(window_.Window());
  // With no stop focused, starting at the last one makes a forward move land on the first.
  size_t at = stops.size() - 1;
  for (size_t i = 0; i < stops.size(); ++i) {
    // The focus may sit on an inner part of a control, such as the button within a combo box.
    if (focused && (focused == stops[i]->focus || gtk_widget_is_ancestor(focused, stops[i]->focus))) at = i;
  }
  for (size_t step = 1; step <= stops.size(); ++step) {
    // Adding twice the count keeps the unsigned sum from going below zero: with 3 stops, one step
    // back from 0 is (0 + 6 - 1) % 3 = 2. Disabled stops are stepped over, and if none is enabled
    // the focus stays.
    View* next = stops[(forward ? at + step : at + stops.size() * 2 - step) % stops.size()];
    if (State(*next).enabled) {
      gtk_widget_grab_focus(next->focus);
      return;
    }
  }
}

void DialogWindow::Run() {
  // A dialog that ended before it was shown must not open, as no later action would close it.
  if (run_.Ended()) return;
  FocusFirst();
  window_.Run();
}

void DialogWindow::OnClicked(GtkButton*, View* view) {
  DialogWindow* self = view->owner;
  if (self->syncing_) return;
  self->run_.Click(self->State(*view).id);
  self->AfterAction();
}

// Turns the entry's new text into single edits of the dialog's text. If the dialog holds "1234"
// and the entry now reads "1299", two Backspace calls leave "12" and then "99" is typed.
void DialogWindow::OnEntryChanged(GtkEditable* entry, View* view) {
  DialogWindow* self = view->owner;
  if (self->syncing_) return;
  const ControlState& c = self->State(*view);
  const int id = c.id;
  // Text that the code page cannot express is not passed on; the idle Sync puts the dialog's own
  // text back.
  if (auto converted = Utf8ToAnsi(gtk_entry_get_text(GTK_ENTRY(entry)))) {
    SecretText typed;  // the converted copy of a PIN is wiped too
    typed.Adopt(std::move(*converted));
    // Keys reach the dialog one by one: what it holds beyond the common
    // start is taken back, then the rest is typed.
    while (!typed.str().starts_with(c.text) && self->run_.Backspace(id)) {
    }
    // Tested again because Backspace may have been refused before the common start was reached;
    // then nothing is typed.
    if (typed.str().starts_with(c.text)) self->run_.Type(id, std::string_view(typed.str()).substr(c.text.size()));
  }
  // A refused key is taken out of the entry once its change is over.
  self->AfterAction(false);
  // One pending idle call is enough for several changes, and a dialog that has ended needs none.
  if (!self->run_.Ended() && !self->entryIdle_) self->entryIdle_ = g_idle_add(OnEntryIdle, self);
}

gboolean DialogWindow::OnEntryIdle(gpointer data) {
  auto* self = static_cast<DialogWindow*>(data);
  // Cleared first, since returning G_SOURCE_REMOVE ends the source: the destructor must not remove
  // it again, and the next change must be able to add a new one.
  self->entryIdle_ = 0;
  self->Sync();
  return G_SOURCE_REMOVE;
}

void DialogWindow::OnSelectionChanged(GtkTreeSelection* selection, View* view) {
  DialogWindow* self = view->owner;
  if (self->syncing_) return;
  GtkTreeModel* model = nullptr;
  GList* rows = gtk_tree_selection_get_selected_rows(selection, &model);
  // The first selected row stands for the selection, -1 for none. It is read before the paths are
  // freed.
  const int row = rows ? gtk_tree_path_get_indices(static_cast<GtkTreePath*>(rows->data))[0] : -1;
  g_list_free_full(rows, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
  const ControlState& c = self->State(*view);
  // GTK may send this signal when nothing has changed, so the run is told just of a different row.
  if (row != FirstSelectedRow(c)) self->run_.SelectRow(c.id, row);
  self->AfterAction();
}

void DialogWindow::OnRowActivated(GtkTreeView*, GtkTreePath* path, GtkTreeViewColumn*, View* view) {
  DialogWindow* self = view->owner;
  if (self->syncing_) return;
  self->run_.DoubleClickRow(self->State(*view).id, gtk_tree_path_get_indices(path)[0]);
  self->AfterAction();
}

gboolean DialogWindow::OnListPress(GtkWidget* tree, GdkEventButton* event, View* view) {
  // Presses on the column headings arrive on another window and are left to the tree, as are the
  // other mouse buttons.
  if (event->button != 1 || event->window != gtk_tree_view_get_bin_window(GTK_TREE_VIEW(tree))) return FALSE;
  GtkTreePath* path = nullptr;
  if (gtk_tree_view_get_path_at_pos(GTK_TREE_VIEW(tree), static_cast<gint>(event->x), static_cast<gint>(event->y),
                                    &path, nullptr, nullptr, nullptr)) {
    gtk_tree_path_free(path);
    return FALSE;  // a row: the tree selects it, a double click activates it
  }
  // Below the rows: a click clears the selection, a double click is a
  // double click on no row.
  DialogWindow* self = view->owner;
  const int id = self->State(*view).id;
  gtk_widget_grab_focus(tree);
  // GTK sends the plain presses of a double click before this event, so the selection has been
  // cleared by then.
  if (event->type == GDK_2BUTTON_PRESS) {
    self->run_.DoubleClickRow(id, -1);
  } else if (event->type == GDK_BUTTON_PRESS) {
    self->run_.SelectRow(id, -1);
  }
  self->AfterAction();
  return TRUE;
}

void DialogWindow::OnComboChanged(GtkComboBox* combo, View* view) {
  DialogWindow* self = view->owner;
  if (self->syncing_) return;
  const int index = gtk_combo_box_get_active(combo);
  // Without an active item there is nothing to choose, and the Sync that follows restores the
  // dialog's selection.
  if (index >= 0) self->run_.ChooseItem(self->State(*view).id, index);
  self->AfterAction();
}

// Connected to the window, this sees a key before the focused widget does. Enter in a list
// therefore goes to PressEnter and does not activate the row.
gboolean DialogWindow::OnKey(GtkWidget*, GdkEventKey* event, DialogWindow* self) {
  switch (event->keyval) {
    case GDK_KEY_Escape:
      self->run_.PressEscape();
      break;
    case GDK_KEY_Return:
    case GDK_KEY_KP_Enter:
    case GDK_KEY_ISO_Enter: {
      // A focused push button takes Enter itself; elsewhere it is the
      // default button's.
      GtkWidget* focused = gtk_window_get_focus(self->window_.Window());
      // The inner button of a combo box is a toggle button; it is excluded here so that Enter on
      // it also reaches the default button.
      if (focused && GTK_IS_BUTTON(focused) && !GTK_IS_TOGGLE_BUTTON(focused)) return FALSE;
      if (!self->run_.PressEnter()) gtk_widget_error_bell(GTK_WIDGET(self->window_.Window()));
      break;
    }
    case GDK_KEY_Tab:
    case GDK_KEY_ISO_Left_Tab:
      // Shift+Tab may come as its own key or as Tab with Shift held; both go backwards. Moving the
      // focus does not change the run, so no Sync follows.
      self->MoveFocus(event->keyval == GDK_KEY_Tab && !(event->state & GDK_SHIFT_MASK));
      return TRUE;
    default:
      return FALSE;
  }
  self->AfterAction();
  return TRUE;
}

// Returning TRUE keeps GTK from destroying the window by itself. AfterAction closes it if CloseBox
// ended the run; otherwise it stays open.
gboolean DialogWindow::OnDelete(GtkWidget*, GdkEvent*, DialogWindow* self) {
  self->run_.CloseBox();
  self->AfterAction();
  return TRUE;  // the window goes with the dialog
}

}  // namespace platform::gtk
