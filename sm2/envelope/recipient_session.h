// The session of the GM/T 0010 decrypting exports: on the container of the
// recipient's own certificate, chosen by the serial number a message names.
#pragma once

#include <string>

#include "keys/skf_session.h"
#include "keysign/records.h"

// Chooses the encryption certificate whose serial number is serial (the
// silent chooser: a single match without the dialog) into rec, then opens
// the session on its container, or keeps the session when its container
// holds that certificate already (the PIN the key accepted there stands).
// 0; err::kNoCode when the chooser failed and stored its code;
// err::kCertNotFound when there was no candidate at all; or a code of
// OpenSessionOnCertificate.
int OpenRecipientSession(SkfSession& session, const std::string& serial, CertRecord& rec);
