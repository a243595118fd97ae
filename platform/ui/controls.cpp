/*
 * Implements the bitmap, image list, edit, list view and combo box objects over the state of a
 * running dialog. The control methods fetch their ControlState through State() on each call and
 * change it in place; without one they do nothing or return a failure or empty value. CBitmap and
 * CImageList hold their pixels themselves. SetItemState is the method here that calls out, sending
 * LVN_ITEMCHANGED through the host, so its handlers may change the rows while it is still at work.
 */
#include "platform/ui/controls.h"

#include <algorithm>

using platform::ui::ControlKind;
using platform::ui::ControlState;

BOOL CBitmap::LoadBitmap(UINT id) {
  bitmap_ = platform::ui::LoadBitmapResource(static_cast<int>(id));
  return bitmap_.has_value();
}

BOOL CBitmap::DeleteObject() {
  const bool had = bitmap_.has_value();
  bitmap_.reset();
  return had;
}

// Starts the list over, dropping images added before. The initial count only reserves room, and
// grow is checked but not kept.
BOOL CImageList::Create(int cx, int cy, UINT flags, int initial, int grow) {
  if (cx <= 0 || cy <= 0 || initial < 0 || grow < 0) return FALSE;
  cx_ = cx;
  cy_ = cy;
  flags_ = flags;
  created_ = true;
  images_.clear();
  images_.reserve(static_cast<size_t>(initial));
  return TRUE;
}

// Cuts a strip into images cx_ wide and returns the index of the first one added. A strip 50 wide
// with cx_ 16 gives images at 0, 16 and 32; the last 2 columns are dropped. The height must match
// exactly.
int CImageList::Add(CBitmap* bitmap, COLORREF mask) {
  const platform::ui::Bitmap* source = bitmap ? bitmap->Get() : nullptr;
  if (!created_ || !source || source->height != cy_ || source->width < cx_) return -1;
  const int first = GetImageCount();
  for (int left = 0; left + cx_ <= source->width; left += cx_) {
    Image image;
    image.bitmap.width = cx_;
    image.bitmap.height = cy_;
    for (int y = 0; y < cy_; ++y) {
      // Pixels take 3 bytes and rows have no padding: in a strip 48 wide, row 1 of the image at
      // left 16 starts at byte (48 + 16) * 3 = 192.
      const auto row = source->rgb.begin() + (static_cast<ptrdiff_t>(y) * source->width + left) * 3;
      image.bitmap.rgb.insert(image.bitmap.rgb.end(), row, row + cx_ * 3);
    }
    if (flags_ & ILC_MASK) image.mask = mask;
    images_.push_back(std::move(image));
  }
  return first;
}

void CEdit::LimitText(int bytes) {
  if (ControlState* state = State()) state->limit = bytes > 0 ? static_cast<size_t>(bytes) : 0;
}

// The character and the ES_PASSWORD bit change together, so code that looks at either sees the
// same mode; a zero character turns masking off.
void CEdit::SetPasswordChar(char ch) {
  if (ControlState* state = State()) {
    state->passwordChar = ch;
    state->style = ch ? (state->style | ES_PASSWORD) : (state->style & ~ES_PASSWORD);
  }
}

DWORD CListCtrl::GetExtendedStyle() const {
  const ControlState* state = State();
  return state ? state->exStyle : 0;
}

DWORD CListCtrl::SetExtendedStyle(DWORD style) {
  ControlState* state = State();
  if (!state) return 0;
  const DWORD old = state->exStyle;
  state->exStyle = style;
  return old;
}

int CListCtrl::InsertColumn(int column, const char* heading, int format, int width, int subItem) {
  ControlState* state = State();
  if (!state || column < 0) return -1;
  const size_t at = std::min(static_cast<size_t>(column), state->columns.size());
  state->columns.insert(state->columns.begin() + static_cast<ptrdiff_t>(at),
                        platform::ui::ListColumn{heading ? heading : "", format, width, subItem});
  // Keeps one text per column in rows that already exist.
  for (auto& row : state->rows) row.texts.resize(state->columns.size());
  return static_cast<int>(at);
}

// Stores the pointer without copying or owning the list, so the images must outlive their use by
// the control. Null means either no earlier list or a refused kind.
CImageList* CListCtrl::SetImageList(CImageList* images, int kind) {
  ControlState* state = State();
  if (!state || kind != LVSIL_SMALL) return nullptr;
  CImageList* old = const_cast<CImageList*>(state->smallImages);
  state->smallImages = images;
  return old;
}

int CListCtrl::GetItemCount() const {
  const ControlState* state = State();
  return state ? static_cast<int>(state->rows.size()) : 0;
}

int CListCtrl::InsertItem(int row, const char* text, int image) {
  ControlState* state = State();
  if (!state || row < 0) return -1;
  // A row past the end is appended: asking for 99 in a list of 3 returns 3. Callers need the
  // returned index, and later rows move up by one.
  const size_t at = std::min(static_cast<size_t>(row), state->rows.size());
  platform::ui::ListRow item;
  // At least one text, so that the item's own text has a place before any column exists.
  item.texts.resize(std::max<size_t>(1, state->columns.size()));
  item.texts[0] = text ? text : "";
  item.image = image;
  state->rows.insert(state->rows.begin() + static_cast<ptrdiff_t>(at), std::move(item));
  return static_cast<int>(at);
}

BOOL CListCtrl::SetItemText(int row, int subItem, const char* text) {
  ControlState* state = State();
  if (!state || row < 0 || static_cast<size_t>(row) >= state->rows.size() || subItem < 0) return FALSE;
  auto& texts = state->rows[static_cast<size_t>(row)].texts;
  if (static_cast<size_t>(subItem) >= texts.size()) {
    // A short row may grow, but not beyond the columns: with 3 columns, subItem 2 fits and 3 is
    // refused.
    if (static_cast<size_t>(subItem) >= std::max<size_t>(1, state->columns.size())) return FALSE;
    texts.resize(static_cast<size_t>(subItem) + 1);
  }
  texts[static_cast<size_t>(subItem)] = text ? text : "";
  return TRUE;
}

CString CListCtrl::GetItemText(int row, int subItem) const {
  const ControlState* state = State();
  if (!state || row < 0 || static_cast<size_t>(row) >= state->rows.size() || subItem < 0) return CString();
  const auto& texts = state->rows[static_cast<size_t>(row)].texts;
  return static_cast<size_t>(subItem) < texts.size() ? CString(texts[static_cast<size_t>(subItem)]) : CString();
}

BOOL CListCtrl::SetItemData(int row, DWORD_PTR data) {
  ControlState* state = State();
  if (!state || row < 0 || static_cast<size_t>(row) >= state->rows.size()) return FALSE;
  state->rows[static_cast<size_t>(row)].data = data;
  return TRUE;
}

DWORD_PTR CListCtrl::GetItemData(int row) const {
  const ControlState* state = State();
  if (!state || row < 0 || static_cast<size_t>(row) >= state->rows.size()) return 0;
  return state->rows[static_cast<size_t>(row)].data;
}

// Changes the bits named by mask in one row, or in all rows for -1. Bad rows are refused before
// anything changes or is sent.
BOOL CListCtrl::SetItemState(int row, UINT newState, UINT mask) {
  ControlState* state = State();
  if (!state || row < -1 || (row >= 0 && static_cast<size_t>(row) >= state->rows.size())) return FALSE;
  auto notify = [&](int item, UINT oldBits, UINT newBits) {
    NMLISTVIEW nm{};
    nm.hdr = NMHDR{GetSafeHwnd(), static_cast<UINT_PTR>(id_), LVN_ITEMCHANGED};
    nm.iItem = item;
    nm.uOldState = oldBits;
    nm.uNewState = newBits;
    nm.uChanged = LVIF_STATE;
    host_->SendNotify(LVN_ITEMCHANGED, id_, &nm.hdr);
  };
  auto apply = [&](size_t i, bool notifyEach) {
    // Rows may go while a handler runs.
    if (i >= state->rows.size()) return;
    UINT& bits = state->rows[i].state;
    const UINT old = bits;
    // Bits outside mask survive: old 3, newState 0 and mask 2 leave 1.
    bits = (bits & ~mask) | (newState & mask);
    // Sent after the new bits are stored, so a handler reads the new state; a call that changes
    // nothing sends nothing.
    if (notifyEach && bits != old) notify(static_cast<int>(i), old, bits);
  };
  if (row == -1) {
    for (size_t i = 0; i < state->rows.size(); ++i) apply(i, false);
    // One message with item -1 stands for the whole list, sent even if no row changed.
    notify(-1, 0, newState & mask);
    return TRUE;
  }
  // A single-selection list gives up its other selection first.
  if ((state->style & LVS_SINGLESEL) && (mask & LVIS_SELECTED) && (newState & LVIS_SELECTED)) {
    // The size is read again on each pass because a handler may remove rows. Moving the selection
    // from row 0 to row 2 sends the message for 0 first, then the one for 2.
    for (size_t i = 0; i < state->rows.size(); ++i) {
      if (i != static_cast<size_t>(row) && (state->rows[i].state & LVIS_SELECTED)) {
        const UINT old = state->rows[i].state;
        state->rows[i].state &= ~LVIS_SELECTED;
        notify(static_cast<int>(i), old, state->rows[i].state);
      }
    }
  }
  apply(static_cast<size_t>(row), true);
  return TRUE;
}

UINT CListCtrl::GetItemState(int row, UINT mask) const {
  const ControlState* state = State();
  if (!state || row < 0 || static_cast<size_t>(row) >= state->rows.size()) return 0;
  return state->rows[static_cast<size_t>(row)].state & mask;
}

// Searches after start, so -1 begins at row 0 and passing each result back in walks the selected
// rows until -1. Flags other than LVNI_SELECTED have no effect.
int CListCtrl::GetNextItem(int start, int flags) const {
  const ControlState* state = State();
  if (!state) return -1;
  for (size_t i = start < 0 ? 0 : static_cast<size_t>(start) + 1; i < state->rows.size(); ++i) {
    if (!(flags & LVNI_SELECTED) || (state->rows[i].state & LVIS_SELECTED)) return static_cast<int>(i);
  }
  return -1;
}

// Columns stay and no message is sent. Item data is dropped as a bare value, so whatever it may
// point to remains the caller's to release.
BOOL CListCtrl::DeleteAllItems() {
  ControlState* state = State();
  if (!state) return FALSE;
  state->rows.clear();
  return TRUE;
}

int CComboBox::AddString(const char* text) {
  ControlState* state = State();
  if (!state) return -1;
  state->items.emplace_back(text ? text : "");
  return static_cast<int>(state->items.size()) - 1;
}

int CComboBox::GetCount() const {
  const ControlState* state = State();
  return state ? static_cast<int>(state->items.size()) : 0;
}

int CComboBox::GetCurSel() const {
  const ControlState* state = State();
  return state ? state->curSel : -1;
}

// An index out of range clears the selection and returns -1, so curSel is left naming an existing
// item or none.
int CComboBox::SetCurSel(int index) {
  ControlState* state = State();
  if (!state) return -1;
  if (index < 0 || static_cast<size_t>(index) >= state->items.size()) {
    state->curSel = -1;
    return -1;
  }
  state->curSel = index;
  return index;
}

void CComboBox::GetLBText(int index, CString& text) const {
  const ControlState* state = State();
  text = (state && index >= 0 && static_cast<size_t>(index) < state->items.size())
             ? state->items[static_cast<size_t>(index)]
             : std::string();
}

// The selection goes with the items, or it would name an entry that no longer exists.
void CComboBox::ResetContent() {
  if (ControlState* state = State()) {
    state->items.clear();
    state->curSel = -1;
  }
}
