// The log writer: while a session is open, each LogWrite appends one line to
// the file of the day ("%d-%02d-%02d.txt" in the current directory).
#pragma once

#include <cstdarg>
#include <string>

#include "platform/win32/CString.h"

// Opens a session (nothing happens when one is open).  Lines always go to
// the daily file; path is not used.
void LogOpen(CString path);
void LogClose();

// Appends "[Y-MM-DD hh:mm:ss] func S|E message", ok choosing "S", with the
// message formatted from fmt like printf.  Outside a session it does nothing.
#if defined(__GNUC__)
__attribute__((format(printf, 3, 4)))
#endif
void LogWrite(bool ok, const std::string& func, const char* fmt, ...);

// The name of today's log file ("%d-%02d-%02d.txt", local date).
std::string LogFileName();

// printf formatting into a text; "" when formatting fails.
std::string FormatStringV(const char* fmt, va_list args);
