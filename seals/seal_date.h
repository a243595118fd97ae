// Date codes of seal containers and records: (year - 2000) x 372 +
// (month - 1) x 31 + (day - 1), every month 31 codes and every year 372.
#pragma once

#include "platform/win32/time.h"

DWORD SealDateCode(const SYSTEMTIME& date);

// The code of today's UTC date (the platform's clock).
DWORD SealDateCodeToday();
