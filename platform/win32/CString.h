// The ANSI string class; the definition ships with the public header.
#pragma once

#include "keysign/CString.h"
