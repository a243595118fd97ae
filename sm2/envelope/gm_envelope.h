// GM/T 0010 envelopes made and opened on the keys of an SkfSession: the
// session key made and wrapped for the recipient on the key, the content
// enciphered and deciphered there; the messages of sm2/gm/.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "keys/skf_session.h"
#include "keysign/records.h"

// The GM/T 0016 algorithm id of the envelopes' session keys and content
// cipher: SM4 in ECB mode, for the text and the file form alike.
extern ULONG g_gmSymmAlgId;

// The recipient of new envelopes: its key as a blob and its certificate.
struct GmRecipient {
  ECCPUBLICKEYBLOB key;
  std::vector<uint8_t> certDer;
};

// 0, or err::kFromBase64 when the text is no certificate with an SM2 key.
int ReadGmRecipient(const char* certBase64, GmRecipient& recipient);

// 0 when the session has a container, else err::kOpenContainer.
int SessionContainerCode(const SkfSession& session);

// Envelopes data for the recipient on the session's container: a new
// session key of g_gmSymmAlgId wrapped for the recipient, a new IV, the
// data enciphered; the message's Base64 text into text.  0, or
// err::kOpenContainer, err::kSetSessionKey, err::kEncryptInit,
// err::kEncrypt or err::kBuildGmEnvelope.
int SealGmEnvelope(SkfSession& session, const GmRecipient& recipient, std::span<const uint8_t> data, std::string& text);

// Opens a Base64 envelope on the recipient's key (OpenRecipientSession with
// rec; the session stays open): the session key imported, with one PIN
// prompt and one retry when the key refuses it, and the content
// deciphered into plain.  0, or err::kParseGmEnvelope (also for a parameter
// record whose IVLen exceeds 32), a code of OpenRecipientSession,
// err::kOpenEnvelope, err::kDecryptInit or err::kDecrypt.
int OpenGmEnvelope(SkfSession& session, const char* message, CertRecord& rec, std::vector<uint8_t>& plain);
