// Dialog templates and bitmaps as resource data: what a resource script
// holds, in the library's own resource table (resources/).  Lookups go
// through the module state, as the framework's resource search does: the
// library's resources are found only while the library's module state is
// active (platform/module_state.h); the host program has none of its own.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/types.h"

namespace platform::ui {

// A rectangle in dialog units.
struct DluRect {
  int x, y, cx, cy;
};

enum class ControlKind { kButton, kEdit, kStatic, kListView, kComboBox };

struct ControlTemplate {
  int id;  // -1 for controls that are never addressed
  ControlKind kind;
  const char* text;  // ANSI
  DluRect rect;
  DWORD style;      // WS_CHILD | WS_VISIBLE are implied
  int bitmap = 0;   // the image of an SS_BITMAP static
};

// Strings that the dialog-initialisation resource adds to a combo box.
struct ComboInitItem {
  int controlId;
  const char* text;
};

struct DialogTemplate {
  int id;
  const char* caption;
  int cx, cy;  // dialog units
  DWORD style;
  DWORD exStyle;
  const char* font;
  int pointSize;
  int weight;
  std::vector<ControlTemplate> controls;  // in tab order
  std::vector<ComboInitItem> initItems;
};

// A 24-bit bitmap, top row first, three bytes a pixel in the order R, G, B.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<BYTE> rgb;
};

// The resource tables that resources/ defines.
const DialogTemplate* LibraryDialogTemplate(int id);
struct BitmapBytes {
  const BYTE* data;
  size_t size;
};
std::optional<BitmapBytes> LibraryBitmapBytes(int id);

// The template or bitmap of the current module state; none outside the
// library's state.
const DialogTemplate* FindDialogTemplate(int id);
std::optional<Bitmap> LoadBitmapResource(int id);

// A BMP file (uncompressed, 24 bits a pixel) as a bitmap; nullopt for
// anything else or a file shorter than its header says.
std::optional<Bitmap> DecodeBmp(const BYTE* data, size_t size);

// Dialog units to pixels for the templates' font (宋体 9 point at 96 dpi:
// base units 6 x 12 pixels).  Inline: the view module uses them too.
inline constexpr int kDialogBaseUnitX = 6;
inline constexpr int kDialogBaseUnitY = 12;
inline int DluToPixelsX(int dlu) { return dlu * kDialogBaseUnitX / 4; }
inline int DluToPixelsY(int dlu) { return dlu * kDialogBaseUnitY / 8; }

}  // namespace platform::ui
