// SM2 signatures computed by the key of a session's container.
#pragma once

#include <string>
#include <vector>

#include "keys/session_digest.h"

// The signature blob of a digest by the session's container.  When the key
// refuses, the PIN is asked for once (SM2ReverifySessionPin) and the
// signature tried once more.  0, the re-prompt's code, or err::kSign (also
// when no container is open).
int SkfSessionSign(SkfSession& session, const BYTE* digest, ULONG length, ECCSIGNATUREBLOB& blob);

// Digest by choice, then signature: 0 or the code of the step that failed.
int SkfSessionSignData(SkfSession& session, const BYTE* data, ULONG length, HashChoice choice, ECCSIGNATUREBLOB& blob);

// Base64 of the DER GM_SM2Signature of a blob: 0 or err::kSign.
int SignatureDerBase64(const ECCSIGNATUREBLOB& blob, std::string& text);

// SkfSessionSignData by the hash-algorithm setting, the signature as Base64
// of its DER GM_SM2Signature into text: 0 or the code of the step that
// failed, with text as it was.
int SM2SignToDerBase64(SkfSession& session, const BYTE* data, ULONG length, std::string& text);
