// A recipient's SM2 public key as the key libraries take it, from the
// recipient's certificate.
#pragma once

#include "keys/abi/skf_types.h"

// The key of a Base64 certificate as an ECCPUBLICKEYBLOB: BitLen 256, x and
// y right-aligned in their 64-byte fields.  0, or err::kFromBase64 when the
// text is no certificate or its key is no uncompressed SM2 point (an EC or
// SM2 key of 65 bytes beginning 0x04).
int RecipientKeyBlob(const char* certBase64, ECCPUBLICKEYBLOB& blob);
