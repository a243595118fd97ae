// A recipient's SM2 public key as the key libraries take it, from the
// recipient's certificate.
#pragma once

#include "keys/abi/skf_types.h"

// The ECCPUBLICKEYBLOB of a Base64 certificate: zero-filled, BitLen 256, x
// and y (bytes 1 to 32 and 33 to 64 of the subject public key) right-aligned
// in their 64-byte fields.  0, or err::kFromBase64 when the text gives no
// certificate or its key is no uncompressed SM2 point (an EC or SM2 key of
// 65 bytes beginning 0x04): an RSA certificate gives no envelope, cipher
// text or verification that no key can use.
int RecipientKeyBlob(const char* certB64, ECCPUBLICKEYBLOB& blob);
