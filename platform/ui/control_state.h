// The state a running dialog keeps for each control of its template: what
// the window objects read and write, a view draws and the scripted backend
// inspects.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/dialog_template.h"
#include "platform/ui/styles.h"
#include "platform/win32/types.h"

class CImageList;

namespace platform::ui {

struct ListColumn {
  std::string heading;
  int format;
  int width;  // pixels
  int subItem;
};
struct ListRow {
  std::vector<std::string> texts;  // one per column
  int image = -1;
  UINT state = 0;  // LVIS_*
  DWORD_PTR data = 0;
};

// What a running dialog holds for one control of its template.
struct ControlState {
  const ControlTemplate* tmpl = nullptr;
  int id = 0;
  ControlKind kind = ControlKind::kStatic;
  DWORD style = 0;
  std::string text;  // ANSI
  bool enabled = true;
  size_t limit = 0;  // edit: most bytes, 0 none
  char passwordChar = 0;
  std::optional<Bitmap> bitmap;  // SS_BITMAP statics
  // list view
  std::vector<ListColumn> columns;
  std::vector<ListRow> rows;
  DWORD exStyle = 0;
  const CImageList* smallImages = nullptr;
  // combo box
  std::vector<std::string> items;
  int curSel = -1;

  bool IsPushButton() const { return kind == ControlKind::kButton && (style & BS_TYPEMASK) != BS_GROUPBOX; }
};

}  // namespace platform::ui
