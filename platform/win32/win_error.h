// The thread's last platform error (Win32 GetLastError/SetLastError), kept
// apart from the library's own last-error code (frame/last_error.h).
#pragma once

#include "platform/win32/types.h"

namespace platform {

DWORD GetLastError();
void SetLastError(DWORD code);

}  // namespace platform

// Platform error codes.
inline constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
inline constexpr DWORD ERROR_FILE_CORRUPT = 1392;
inline constexpr DWORD E_INVALIDARG = 0x80070057;
inline constexpr DWORD NTE_BAD_FLAGS = 0x80090009;
inline constexpr DWORD NTE_NO_KEY = 0x8009000D;
inline constexpr DWORD NTE_EXISTS = 0x8009000F;
inline constexpr DWORD NTE_BAD_PROV_TYPE = 0x80090014;
inline constexpr DWORD NTE_BAD_PUBLIC_KEY = 0x80090015;
inline constexpr DWORD NTE_BAD_KEYSET = 0x80090016;
inline constexpr DWORD NTE_FAIL = 0x80090020;
inline constexpr DWORD CRYPT_E_NOT_FOUND = 0x80092004;
inline constexpr DWORD CRYPT_E_NO_KEY_PROPERTY = 0x8009200B;
