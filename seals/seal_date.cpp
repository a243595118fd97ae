#include "seals/seal_date.h"

DWORD SealDateCode(const SYSTEMTIME& date) {
  return static_cast<DWORD>((date.wYear - 2000) * 372 + (date.wMonth - 1) * 31 + (date.wDay - 1));
}

DWORD SealDateCodeToday() {
  SYSTEMTIME now{};
  GetSystemTime(&now);
  return SealDateCode(now);
}
