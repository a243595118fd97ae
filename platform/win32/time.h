// Time in the forms of the Win32 API: FILETIME (100-nanosecond ticks since
// 1601-01-01 UTC) and SYSTEMTIME (calendar fields).
#pragma once

#include <ctime>
#include <optional>

#include "platform/win32/types.h"

struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};

struct SYSTEMTIME {
  WORD wYear;
  WORD wMonth;
  WORD wDayOfWeek;  // 0 Sunday
  WORD wDay;
  WORD wHour;
  WORD wMinute;
  WORD wSecond;
  WORD wMilliseconds;
};

// The current local time (the clock of platform::testing::SetFixedTime when set).
void GetLocalTime(SYSTEMTIME* out);
// The current UTC time, from the same clock.
void GetSystemTime(SYSTEMTIME* out);
// UTC file time to local file time by the zone's offset at that instant.
BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local);
BOOL FileTimeToSystemTime(const FILETIME* ft, SYSTEMTIME* out);

namespace platform {

// Seconds since 1970-01-01 UTC, as the C runtime's time(NULL), from the same clock.
std::time_t UnixTime();

// File time of calendar fields (UTC); nullopt before 1601 or past year 30827.
std::optional<FILETIME> FileTimeFromFields(int year, int month, int day, int hour, int minute, int second);

}  // namespace platform

namespace platform::testing {

// Makes the clock stand at a Unix time (nullopt gives back the real clock).
void SetFixedTime(std::optional<std::time_t> unixSeconds);

}  // namespace platform::testing
