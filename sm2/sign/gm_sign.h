// GM/T 0010 signed data made on the open SkfSession.
#pragma once

#include "keysign/records.h"
#include "platform/win32/CString.h"
#include "platform/win32/types.h"

// Digests and signs data on the session (SM3 with Z, or SHA-1 under the
// "SHA1SM2" setting), then builds the attached (detached 0) or detached
// message with the record's certificate and assigns its Base64 text to out.
// Without a session loaded it does nothing; a failed step leaves out as it
// was with its code (a failed build: -10101061); success stores 0.  The dn
// is not read.
void SM2SignToP7(BYTE detached, const char* dn, const BYTE* data, int length, CertRecord* record, CString& out);
