// GM/T 0010 enveloped-data messages as Base64 text: packing a content that
// a key has encrypted, the session key that it wrapped for the recipient
// and the recipient certificate, and taking one apart for the key that
// opens it.
#pragma once

#include "keys/abi/skf_types.h"
#include "platform/win32/CString.h"
#include "platform/win32/types.h"
#include "sm2/gm/gm_envelope_asn1.h"
#include "sm2/gm/gm_envelope_results.h"
#include "sm2/gm/gm_message.h"

// The parameter record travels as the 44 bytes of a BLOCKCIPHERPARAM as it
// lies in memory.
inline constexpr int kGMCipherParamSize = sizeof(BLOCKCIPHERPARAM);

// The message records only the family of the symmetric algorithm: the
// identifier of the family of a GM/T 0016 id (0x101-0x110 SM1, 0x201-0x210
// SSF33, 0x401-0x410 SM4), null outside them ...
const char* GMSymmAlgOid(ULONG algId);
// ... and the id a family identifier reads as: 0x101, 0x201 or 0x401, and 1
// for any other identifier.
ULONG GMSymmAlgIdOf(const ASN1_OBJECT* oid);

// type = enveloped data, endata = a new GM_ENVELOPEDDATA with version 1 and
// the encrypted data type as the content type of its encrypted content.
// On failure the message is left as it was.
GmInit InitGMEnvelopedData(GM_SM2P7EnvelopedData* message);

// Builds an enveloped-data message: the content encrypted under algId with
// the 44-byte parameter record, the 256-byte cipher blob of the wrapped
// session key, and the recipient certificate's DER; assigns its Base64 text
// to out.  Out is assigned only on success.
GmEnvelopeBuild BuildGMEnvelopedData(ULONG algId, const BYTE* param, const BYTE* blob, int blobLen, const BYTE* cert,
                                     int certLen, const BYTE* content, int contentLen, CString& out);

// Takes a Base64 enveloped-data message apart.  The three strings are ""
// first; then algIdOut gets the family's id (GMSymmAlgIdOf) and param up to
// 44 bytes of the parameter record (kept where the parameters are absent or
// no OCTET STRING), contentOut the Base64 of the encrypted content, and of
// the first recipient serialOut its serial number as upper-case hexadecimal
// of the DER content octets and keyOut the Base64 of the 256-byte cipher
// blob of its wrapped key.  kWrongType when the message is not enveloped
// data; kNoCertificate never.  The outputs written before the failing step
// keep what was written.
GmEnvelopeParse ParseGMEnvelopedData(const char* message, CString& serialOut, CString& contentOut, CString& keyOut,
                                     ULONG* algIdOut, BYTE param[kGMCipherParamSize]);
