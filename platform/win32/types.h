// Base types of the platform layer.
#pragma once

#include "keysign/types.h"

typedef char16_t WCHAR;  // UTF-16 code unit, as the platform's wide strings
