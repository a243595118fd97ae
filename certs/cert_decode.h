// The to-be-signed part of a certificate given as Base64 text, decoded with
// the codes of the certificate readers.
#pragma once

#include "certs/decoded_object.h"
#include "frame/export_args.h"
#include "platform/cryptoapi/crypt_types.h"
#include "platform/win32/CString.h"

// The result tells whether it decoded; when not, it leaves
// err::kCertNotFound for an empty text, or err::kBufferLength,
// err::kNoMemory or err::kFromBase64 when the size query, the buffer or the
// decoding fails.
Decoded<CERT_INFO> DecodeCertInfoFromBase64(CString certB64, frame::LeftCode& left);
