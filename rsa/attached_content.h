// The content of the last attached-signature verification, which
// GetAttachedSignSource hands out.
#pragma once

#include "platform/win32/CString.h"

extern CString g_attachedSignContent;
