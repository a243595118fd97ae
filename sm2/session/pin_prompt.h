// The PIN prompts of the SKF sessions, in the PIN dialog.
#pragma once

#include "keys/skf_session.h"
#include "platform/os/secret_text.h"

// Runs the PIN dialog modally without a parent; true with the PIN entered
// when it ended with OK.
bool AskPinInDialog(SecretText& pin);

// Verifies the user PIN on an application; SKF_VerifyPIN's result.
ULONG VerifyUserPin(SKF_VerifyPIN_Fn verify, HAPPLICATION application, const SecretText& pin, ULONG* retries);

// After a failed key operation: asks for the PIN (every time, also with a
// PIN cached) and verifies it on the session's application.  0 when the key
// accepted it; err::kNoCode without a session (no dialog); err::kVerifyPin,
// with the session closed, when the dialog is declined or the PIN rejected.
int SM2ReverifySessionPin(SkfSession& session);

// The same on an application of the caller's own, verified through the
// given library; closes nothing.  err::kNoCode when either is 0.
int SM2VerifyPinByDialog(HAPPLICATION application, HMODULE library);
