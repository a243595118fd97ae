// Opening the process-wide SkfSession.  Both openers close a session that
// is open first, and on failure leave nothing open and no library loaded
// (but for the container list of the first ECC container's application).
#pragma once

#include "keysign/records.h"

// Walks the devices of the key library that the device table names for
// rec's provider, the first application of each and its containers, until
// a container's certificate equals rec's strCertBase64.  0 with the session
// open there; -1 with the last-error code set (-10101065, -10101045,
// -10101051).
int OpenSessionOnCertificate(const CertRecord& rec);

// Opens the session on the first ECC container of the first application of
// the first device of the first library that sees a key.  0 when open; -1
// with the last-error code set.  When the application's containers cannot
// be listed, -10101048 with the library still loaded.
int OpenSessionOnFirstEccContainer();
