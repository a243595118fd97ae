// SM2 signatures computed by the key of a session's container.
#pragma once

#include <vector>

#include "keys/session_digest.h"

// The signature blob of a digest by the session's container.  When the key
// refuses, the PIN is asked for once (SM2ReverifySessionPin) and the
// signature tried once more.  0, the re-prompt's code, or err::kSign (also
// when no container is open).
int SkfSessionSign(SkfSession& session, const BYTE* digest, ULONG length, ECCSIGNATUREBLOB& blob);

// Digest by choice, then signature: 0 or the code of the step that failed.
int SkfSessionSignData(SkfSession& session, const BYTE* data, ULONG length, HashChoice choice, ECCSIGNATUREBLOB& blob);
