// GM/T 0010 signed-and-enveloped messages made and opened on keys: the
// content signed on the signer's container, content and DER signature
// enciphered under one content key drawn on the first key found, the key
// wrapped for the recipient; opened on the recipient's own container and
// the signature verified in software.
//
// The signer of a message is whoever the certificate it carries names: the
// signature is verified with that certificate, which is checked against no
// trust anchor, and nothing of it reaches the caller.  A message signed
// with any self-made certificate verifies.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "keysign/records.h"

// One message of data for the recipient: the signing session on the
// certificate of dn (record as filled with an empty dn) and the encryption
// session, each opened in place of any open session and closed again.
// 0; err::kParam without a record; err::kFromBase64 for an empty recipient
// text or one that gives no SM2 key, when the signing session does not
// open or the signature cannot be had, or when the encryption session does
// not open; a code of SealingSessionCode or of the content-key steps; or
// err::kBuildGmEnvelope.  The text is set only on success.
int CreateSignedEnvelope(const char* dn, CertRecord* record, std::span<const uint8_t> data, const char* recipientB64,
                         std::string& text);

// Opens a Base64 message on the session of the recipient's container
// (chosen by the serial number it names; closed again before the
// signature is looked at) and verifies the signature with the carried
// certificate over the digest the message declares (SHA-1, or SM3 with the
// default user ID).  0 with content set; err::kVerify, with content set,
// when the signature does not verify or its declared digest is neither of
// those; err::kParseGmEnvelope, a code of
// OpenRecipientSession, OpeningSessionCode or the content-key steps, or
// err::kDecrypt for a deciphered signature that is no DER signature.
int OpenSignedEnvelope(const char* message, std::vector<uint8_t>& content);
