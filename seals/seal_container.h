// The stored seal container: a 44-byte header ("LAES", total length, MD5 of
// bytes 24 onwards, version 6, random byte, date code, plain length), then
// the plain body gzipped as one member and transformed by DesRun with the
// seal key (the writer deciphers, the reader enciphers; a tail of length
// mod 8 bytes stays as it is).  The cipher and the digest hide the body and
// catch accidents; with a key every reader shares, they protect nothing.
#pragma once

#include <vector>

#include "platform/win32/types.h"

// Opens a stored container as the open container: the total length on
// success (bytes after it are ignored), 0 when the data is rejected (the
// open container stays), -1 when the random byte is 0 (likewise).
int ParseSealContainer(const BYTE* data, int len);

// The stored form of the open container in out: its length, or 0 (out as it
// was) when no container is open or it cannot be stored.  Draws a new
// random byte and sets today's date code; the container stays open.
int SerialiseSealContainer(std::vector<BYTE>& out);
