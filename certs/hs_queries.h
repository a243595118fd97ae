// Questions to the HaiTai device library about the key maker's own keys.
#pragma once

#include "platform/win32/CString.h"

// The serial of the key in the reader "Haitai HaiKey HID 0": its DSN text,
// or else its 8-byte serial with each byte in "%x"; "" without a key there.
CString HaiTaiDeviceSerial();
