// The signing certificate of a session opener.
#pragma once

#include "keysign/records.h"

// With a non-empty dn the record is zero-filled and filled by the silent
// chooser with the SM2 signing certificate of that subject; with an empty
// dn it is taken as the caller filled it.  0 when the record then holds a
// certificate, else err::kCertNotFound.
int ChooseSigningCertificate(const char* dn, CertRecord* rec);
