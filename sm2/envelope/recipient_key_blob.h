// A recipient's SM2 public key as the key libraries take it, from the
// recipient's certificate.
#pragma once

#include "keys/abi/skf_types.h"

// The ECCPUBLICKEYBLOB of a Base64 certificate: zero-filled, BitLen 256, X
// and Y (bytes 1 to 32 and 33 to 64 of the subject public key; the point
// form byte is not looked at) right-aligned in their 64-byte fields.  0, or
// err::kFromBase64 when the text gives no certificate or the key is shorter
// than 65 bytes.
int RecipientKeyBlob(const char* certB64, ECCPUBLICKEYBLOB& blob);
