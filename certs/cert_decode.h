// The to-be-signed part of a certificate given as Base64 text, decoded with
// the last-error codes of the certificate readers.
#pragma once

#include "certs/decoded_object.h"
#include "platform/win32/CString.h"
#include "platform/cryptoapi/crypt_types.h"

// Stores -10101018 for an empty text; -10101003, -10101002 or -10101009 when
// the size query, the buffer or the decoding fails.  The result tells
// whether it decoded.
Decoded<CERT_INFO> DecodeCertInfoFromBase64(CString certB64);
