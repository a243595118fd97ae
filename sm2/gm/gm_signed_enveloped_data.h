// GM/T 0010 signed-and-enveloped-data messages as Base64 text: packing a
// content and its signature, both encrypted by a key under one session key,
// that key wrapped for the recipient, and the two certificates; and taking
// one apart for the key that opens it and the verifier.
//
// The signer is whoever the carried certificate names: the parser gives the
// certificate that the signer info names by issuer and serial number, and
// nothing here checks it against any trust anchor.
#pragma once

#include "platform/win32/CString.h"
#include "platform/win32/types.h"
#include "sm2/gm/gm_envelope_asn1.h"
#include "sm2/gm/gm_envelope_results.h"
#include "sm2/gm/gm_message.h"

// type = signed-and-enveloped data, endata = a new GM_SignedAnEnvelopedData
// with version 1 and the data type as the content type of its encrypted
// content.  On failure the message is left as it was.
GmInit InitGMSignedAndEnvelopedData(GM_SM2P7SignedAnEnvelopedData* message);

// Builds a signed-and-enveloped-data message: the encrypted signature as the
// signer's encrypted digest (digestChoice as in BuildGMSignedData), the
// signer certificate's DER, the content encrypted with SM1, the 256-byte
// cipher blob of the wrapped content key and the recipient certificate's
// DER; assigns its Base64 text to out.  Out is assigned only on success.
GmSignedEnvelopeBuild BuildGMSignedAndEnvelopedData(const BYTE* encSignature, int encSignatureLen, int digestChoice,
                                                    const BYTE* signerCert, int signerCertLen, const BYTE* encContent,
                                                    int encContentLen, const BYTE* blob, int blobLen,
                                                    const BYTE* recipientCert, int recipientCertLen, CString& out);

// Takes a Base64 signed-and-enveloped-data message apart.  The five strings
// are "" first; then contentOut gets the Base64 of the encrypted content, of
// the first recipient serialOut its serial number as upper-case hexadecimal
// of the DER content octets and keyOut the Base64 of the 256-byte cipher
// blob of its wrapped key, of the first signer certOut the Base64 of the DER
// of the carried certificate that it names and signatureOut the Base64 of
// its encrypted digest.  kWrongType when the message is not
// signed-and-enveloped data.  The outputs written before the failing step
// keep what was written.  digestChoice, when given, receives on success the
// signer's declared digest: kGMDigestSm3, kGMDigestSha1, or kGMDigestOther
// for any other.
GmEnvelopeParse ParseGMSignedAndEnvelopedData(const char* message, CString& serialOut, CString& contentOut,
                                              CString& keyOut, CString& certOut, CString& signatureOut,
                                              int* digestChoice = nullptr);
