// The password of a seal picture: a password record of the open body whose
// owner is the picture, whose flags hold bit 4, and which carries the MD5 of
// the password.
#pragma once

#include "platform/win32/types.h"

// 1 when the picture may be shown: it has no password record, its record
// lacks bit 4, or password (not NULL or empty) has the stored digest;
// otherwise 1 when fallback is not 0, else 0.  0 for a NULL picture.
int CheckSealPassword(const BYTE* pictureRecord, const char* password, int fallback);
