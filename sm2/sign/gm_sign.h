// GM/T 0010 signed data made on a session's key.
#pragma once

#include "keys/skf_session.h"
#include "keysign/records.h"
#include "platform/win32/CString.h"
#include "platform/win32/types.h"

// Digests and signs data on the session (SM3 with Z, or SHA-1 by
// Sm2DigestIsSha1), then builds the attached (detached 0) or detached
// message with the record's certificate and assigns its Base64 text to out.
// 0 on success; err::kNoCode without a session loaded (nothing is done),
// err::kParam, the code of the digest or the signature, or
// err::kBuildSm2P7, with out as it was.  The dn is not read.
int SM2SignToP7(SkfSession& session, BYTE detached, const char* dn, const BYTE* data, int length, CertRecord* record,
                CString& out);
