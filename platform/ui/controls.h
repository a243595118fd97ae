// Controls of the dialog model (edit, button, list view, combo box), the
// image list and bitmaps.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/control_state.h"
#include "platform/ui/dialog_template.h"
#include "platform/ui/wnd.h"

typedef DWORD COLORREF;
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) { return r | (g << 8) | (static_cast<DWORD>(b) << 16); }

class CBitmap {
 public:
  // Loads a bitmap resource of the current module state.
  BOOL LoadBitmap(UINT id);
  BOOL DeleteObject();
  const platform::ui::Bitmap* Get() const { return bitmap_ ? &*bitmap_ : nullptr; }

 private:
  std::optional<platform::ui::Bitmap> bitmap_;
};

class CImageList {
 public:
  struct Image {
    platform::ui::Bitmap bitmap;
    std::optional<COLORREF> mask;  // the transparent colour
  };
  BOOL Create(int cx, int cy, UINT flags, int initial, int grow);
  // Adds the bitmap as images of cx pixels each; index of the first, or -1.
  int Add(CBitmap* bitmap, COLORREF mask);
  int GetImageCount() const { return static_cast<int>(images_.size()); }
  const std::vector<Image>& Images() const { return images_; }
  UINT Flags() const { return flags_; }

 private:
  int cx_ = 0, cy_ = 0;
  UINT flags_ = 0;
  bool created_ = false;
  std::vector<Image> images_;
};

class CButton : public CWnd {};

class CEdit : public CWnd {
 public:
  void LimitText(int bytes);
  void SetPasswordChar(char ch);
};

inline constexpr int LVNI_SELECTED = 0x2;

class CListCtrl : public CWnd {
 public:
  DWORD GetExtendedStyle() const;
  DWORD SetExtendedStyle(DWORD style);
  int InsertColumn(int column, const char* heading, int format, int width, int subItem);
  CImageList* SetImageList(CImageList* images, int kind);
  int GetItemCount() const;
  int InsertItem(int row, const char* text, int image);
  BOOL SetItemText(int row, int subItem, const char* text);
  CString GetItemText(int row, int subItem) const;
  BOOL SetItemData(int row, DWORD_PTR data);
  DWORD_PTR GetItemData(int row) const;
  // Sets the masked state bits of a row (-1: of every row), with the
  // LVN_ITEMCHANGED notifications of the changed rows.
  BOOL SetItemState(int row, UINT state, UINT mask);
  UINT GetItemState(int row, UINT mask) const;
  // The next row after start (-1: from the top) with the flags' state.
  int GetNextItem(int start, int flags) const;
  BOOL DeleteAllItems();
};

class CComboBox : public CWnd {
 public:
  int AddString(const char* text);
  int GetCount() const;
  int GetCurSel() const;
  int SetCurSel(int index);
  void GetLBText(int index, CString& text) const;
  void ResetContent();
};
