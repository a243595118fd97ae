// The process-wide last-error code and its message table.
#pragma once

#include "frame/error_codes.h"

extern int g_lastError;

namespace frame {

inline void SetLastError(int code) { g_lastError = code; }

// Message of a code in GBK; nullptr for the three codes without text.
const char* ErrorMessage(int code);

}  // namespace frame
