// The view's message box and certificate view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/win32/types.h"

namespace platform::gtk {

// A modal message with an OK button; the icon follows the MB_ICON* bits of
// type.  Returns when OK, Escape or the close box ends it.
void ShowMessage(const std::string& textUtf8, const std::string& captionUtf8, UINT type);

// A modal view of a DER certificate; false when it does not decode.
bool ShowCertificate(const uint8_t* der, size_t size);

}  // namespace platform::gtk
