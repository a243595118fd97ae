// Fresh record ids: the low 16 bits of the calendar time in seconds OR the
// C runtime's rand() shifted left by 16, drawn again while below 2 or taken
// by a record of the body.  rand() has 15 bits, so bit 31 is always 0.
#pragma once

#include <span>

#include "platform/win32/types.h"

// A fresh id for the open body, 0 when no body is open.
DWORD NewSealRecordId();

// A fresh id for a body (0 when body is empty).
DWORD NewSealRecordIdFor(std::span<const BYTE> body);
