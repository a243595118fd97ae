// The device table (g_deviceTable): one row per kind of key, as the
// device-information library PXRCA_DevInfo_DLL.dll hands it over in JSON,
// and the lookups that choose a key maker's SKF library from it.  None of
// them sets the last-error code.
#pragma once

#include <string>
#include <vector>

#include "keysign/records.h"
#include "platform/win32/CString.h"

extern std::vector<DeviceRecord> g_deviceTable;
// The private-key decryption export of the key library chosen last.
extern CString g_prvKeyDecryptName;

// Appends the rows of a device-table text; their number, or -1 when the text
// does not parse or has not the table's shape (rows before the fault stay).
// A member text longer than its 255-byte field is a fault of shape.
int ParseDeviceTableJson(const std::string& text);

// The number of rows, loading them first while the table is empty; -1 when
// no table could be had.
int LoadDeviceTable();

// The library of the first row for a key provider name (the caller's string
// may be rewritten to the name the table uses), or "".  A chosen row makes
// its decryption function the current one (g_prvKeyDecryptName).
CString Sm2DllForCsp(CString& providerName);

// The library of the first row whose library sees a present key, or "".
// Each library is loaded and freed here; a chosen row makes its decryption
// function the current one.
CString FindDllWithPresentDevice();

// The library of the first row whose device-name marker occurs in an SKF
// device name, or "".
CString Sm2DllForDeviceName(const char* deviceName);
