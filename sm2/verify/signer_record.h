// The signer record of a verified GM/T 0010 message.
#pragma once

#include "keysign/records.h"
#include "platform/win32/CString.h"

// Zero-fills rec and fills it from a Base64 certificate
// (FillSignerRecordFromCert).  0, or -1 with rec untouched when the text is
// no certificate.
int FillSignerRecordFromBase64(CString certB64, CertRecord* rec);
