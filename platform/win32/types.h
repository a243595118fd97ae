// Base types of the platform layer.
#pragma once

#include <cstdint>

#include "keysign/types.h"

typedef char16_t WCHAR;  // UTF-16 code unit, as the platform's wide strings

// Integers of pointer size.
typedef intptr_t LRESULT;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef uintptr_t DWORD_PTR;
