// One field of a certificate given as Base64 text, as the GetCertInfo
// export gives it for a record (keysign.h): the same types and codes,
// except that types 4 and 9, fields of a record, give "" and type 8 gives
// the text itself.  Stores the last-error code when the certificate does
// not decode, the extension is missing or the type is unknown.
#pragma once

#include "platform/win32/CString.h"

CString GetCertInfo(int infoType, const char* oid, const CString& certB64);
