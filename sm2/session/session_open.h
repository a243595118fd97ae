// Opening a session: the process-wide SkfSession of the Init exports.  The
// exports close an open session first; on failure nothing is left open and
// no library loaded (but for the container list of the first ECC container).
#pragma once

#include "keys/skf_session.h"
#include "keysign/records.h"

// Walks the devices of the key library that the device table names for
// rec's provider, the first application of each and its containers, until
// a container's certificate equals rec's strCertBase64.  0 with the session
// open there; else err::kInitGmLibrary, err::kEnumDevice or
// err::kOpenContainer.
int OpenSessionOnCertificate(SkfSession& session, const CertRecord& rec);

// Opens the session on the first ECC container of the first application of
// the first device of the first library that sees a key.  0 when open; else
// err::kInitGmLibrary or a code of OpenFirstSkfApplication, or, with the
// library still loaded, err::kOpenApplication when the application's
// containers cannot be listed, or err::kOpenContainer.
int OpenSessionOnFirstEccContainer(SkfSession& session);
