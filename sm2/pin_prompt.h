// The PIN prompts of the SKF session, in the PIN dialog.
#pragma once

#include "certs/skf_types.h"
#include "platform/secret_text.h"

// Runs the PIN dialog modally without a parent; true with the PIN entered
// when it ended with OK.
bool AskPinInDialog(SecretText& pin);

// Verifies the user PIN on an application; SKF_VerifyPIN's result.
ULONG VerifyUserPin(SKF_VerifyPIN_Fn verify, HAPPLICATION application, const SecretText& pin, ULONG* retries);

// After a failed key operation: asks for the PIN (every time, also with a
// PIN cached) and verifies it on the session's application.  0 when the key
// accepted it; -1 otherwise: without a session (no code), or with the
// session closed and -10101049 when the dialog is declined or the PIN
// rejected.
int SM2ReverifySessionPin();

// The same on an application of the caller's own, verified through the
// given library; closes nothing.  -1 without a code when either is 0.
int SM2VerifyPinByDialog(HAPPLICATION application, HMODULE library);
