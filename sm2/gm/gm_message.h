// Steps of putting a GM/T 0010 signed-data message together.
#pragma once

#include "sm2/gm/gm_asn1.h"

// How the Init steps of the GM/T 0010 messages end.
enum class GmInit {
  kOk = 0,
  kNoInner = -1,    // the inner structure (GM_SignData, GM_ENVELOPEDDATA, ...) cannot be made
  kNoVersion = -2,  // the version cannot be set
};

// type = signed data, sign = a new GM_SignData with version 1.  On failure
// the message is left as it was.
GmInit InitGMSignedData(GM_SM2P7Signature* message);

// With detached non-zero, frees the data of sign's contents and leaves it
// absent; with zero, does nothing.
void DropGMSignedContent(GM_SM2P7Signature* message, int detached);

// Puts a new content info into sign's contents: type data, data an empty
// OCTET STRING.  0 on success, -1 when it cannot be made (contents stays).
int NewGMDataContent(GM_SM2P7Signature* message);
