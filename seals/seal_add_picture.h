// A new open container that holds one 24-bit picture.
#pragma once

#include "platform/win32/types.h"

// Builds a new container (header "LAES" version 6, a body of the picture
// record and the end record) from a whole 24-bit BMP file of bmpLen bytes:
// its first 54 bytes (the file and information headers) are skipped and not
// read, the rest becomes the picture data of width x height pixels.  Texts
// keep at most 63 bytes; a NULL text stays empty.  The new container
// replaces the open one only when it is complete; the result is the
// picture record inside the new open body, or NULL (nothing changed) for a
// missing bmp, bmpLen below 54 or a picture too large for the format.
const BYTE* AddSealPictureRecord(WORD flags, const char* text1, const char* text2, const char* text3, const char* text4,
                                 DWORD number, const BYTE* bmp, int bmpLen, WORD width, WORD height);
