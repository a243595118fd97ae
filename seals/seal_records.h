// Searches of the records of a plain seal body.  A walk never leaves the
// body: a record shorter than its head (16 bytes, 14 for the end record, 296
// for a picture, 32 for a password record) or reaching past the body's size
// ends it as the end record does.
#pragma once

#include <cstddef>
#include <span>

#include "platform/win32/types.h"

// The shortest whole record of a type: 14 bytes for the end record, 296 for
// a picture, 32 for a password record, 16 for any other.
size_t SealRecordMinSize(WORD type);

// The first record after `after` (a record of body), or from the first
// record of body when after is NULL, that is not the end record and whose
// type lies from typeLow to typeHigh (no test when typeLow is 0), whose id is
// id and whose owner is owner (no test when 0).  NULL when there is none.
const BYTE* FindSealRecord(WORD typeLow, WORD typeHigh, DWORD id, DWORD owner, const BYTE* after,
                           std::span<const BYTE> body);

// The first picture record of the open body after `after` (from the first
// record when NULL), of the given id when id is not 0; NULL when none.
const BYTE* FindSealPictureRecord(DWORD id, const BYTE* after);
