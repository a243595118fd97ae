// Message boxes and the certificate view, shown by the current backend.
#pragma once

#include "platform/cryptoapi/crypt_cert.h"
#include "platform/ui/wnd.h"

// A message box with the application's caption; IDOK, or 0 when none shows.
int AfxMessageBox(const char* text, UINT type = MB_OK);

inline constexpr DWORD CERT_STORE_CERTIFICATE_CONTEXT = 1;

// Shows a context in the certificate view (only certificate contexts);
// FALSE when nothing was shown.
BOOL CryptUIDlgViewContext(DWORD contextType, const void* context, HWND parent, const WCHAR* title, DWORD flags,
                           void* reserved);
