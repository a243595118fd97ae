#include "platform/win32/time.h"

#include <sys/time.h>

#include <cstdint>

namespace {

constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kSecondsPerDay = 86'400;
// Seconds from 1601-01-01 to 1970-01-01.
constexpr int64_t kEpochDelta = 11'644'473'600;
constexpr int kMaxYear = 30827;

std::optional<std::time_t> g_fixedTime;

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = yoe + era * 400 + (m <= 2);
}

uint64_t Ticks(const FILETIME& ft) { return (uint64_t{ft.dwHighDateTime} << 32) | ft.dwLowDateTime; }

FILETIME FromTicks(uint64_t ticks) {
  return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

FILETIME FromUnix(std::time_t seconds, int64_t microseconds) {
  return FromTicks(static_cast<uint64_t>((seconds + kEpochDelta) * kTicksPerSecond + microseconds * 10));
}

FILETIME NowUtc() {
  if (g_fixedTime) return FromUnix(*g_fixedTime, 0);
  timeval now{};
  gettimeofday(&now, nullptr);
  return FromUnix(now.tv_sec, now.tv_usec);
}

}  // namespace

namespace platform {

std::time_t UnixTime() { return g_fixedTime ? *g_fixedTime : std::time(nullptr); }

std::optional<FILETIME> FileTimeFromFields(int year, int month, int day, int hour, int minute, int second) {
  if (year < 1601 || year > kMaxYear || month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 ||
      hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 60) {
    return std::nullopt;
  }
  const int64_t seconds = DaysFromCivil(year, month, day) * kSecondsPerDay + hour * 3600 + minute * 60 + second;
  return FromTicks(static_cast<uint64_t>((seconds + kEpochDelta) * kTicksPerSecond));
}

}  // namespace platform

namespace platform::testing {
void SetFixedTime(std::optional<std::time_t> unixSeconds) { g_fixedTime = unixSeconds; }
}  // namespace platform::testing

BOOL FileTimeToLocalFileTime(const FILETIME* utc, FILETIME* local) {
  if (!utc || !local) return FALSE;
  const uint64_t ticks = Ticks(*utc);
  const std::time_t unixSeconds = static_cast<std::time_t>(static_cast<int64_t>(ticks / kTicksPerSecond) - kEpochDelta);
  std::tm tm{};
  if (!localtime_r(&unixSeconds, &tm)) return FALSE;
  const int64_t shifted = static_cast<int64_t>(ticks) + static_cast<int64_t>(tm.tm_gmtoff) * kTicksPerSecond;
  if (shifted < 0) return FALSE;
  *local = FromTicks(static_cast<uint64_t>(shifted));
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* ft, SYSTEMTIME* out) {
  if (!ft || !out) return FALSE;
  const uint64_t ticks = Ticks(*ft);
  if (ticks >> 63) return FALSE;
  const int64_t seconds = static_cast<int64_t>(ticks / kTicksPerSecond) - kEpochDelta;
  int64_t days = seconds / kSecondsPerDay;
  int64_t rest = seconds % kSecondsPerDay;
  if (rest < 0) {
    rest += kSecondsPerDay;
    --days;
  }
  int64_t year = 0;
  int month = 0;
  int day = 0;
  CivilFromDays(days, year, month, day);
  if (year > kMaxYear) return FALSE;
  out->wYear = static_cast<WORD>(year);
  out->wMonth = static_cast<WORD>(month);
  out->wDay = static_cast<WORD>(day);
  out->wDayOfWeek = static_cast<WORD>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  out->wHour = static_cast<WORD>(rest / 3600);
  out->wMinute = static_cast<WORD>(rest / 60 % 60);
  out->wSecond = static_cast<WORD>(rest % 60);
  out->wMilliseconds = static_cast<WORD>(ticks / 10'000 % 1000);
  return TRUE;
}

void GetLocalTime(SYSTEMTIME* out) {
  if (!out) return;
  const FILETIME utc = NowUtc();
  FILETIME local{};
  if (!FileTimeToLocalFileTime(&utc, &local)) local = utc;
  FileTimeToSystemTime(&local, out);
}

void GetSystemTime(SYSTEMTIME* out) {
  if (!out) return;
  const FILETIME utc = NowUtc();
  FileTimeToSystemTime(&utc, out);
}
