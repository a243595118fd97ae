#include "sm2/pin_prompt.h"

#include "frame/last_error.h"
#include "platform/module.h"
#include "platform/module_state.h"
#include "sm2/skf_session.h"

bool AskPinInDialog(SecretText& pin) {
  // The PIN dialog is wired here once the dialog framework is in.
  pin.Clear();
  return false;
}

ULONG VerifyUserPin(SKF_VerifyPIN_Fn verify, HAPPLICATION application, const SecretText& pin, ULONG* retries) {
  *retries = 0;
  return verify(application, USER_TYPE, SkfText(pin.str()), retries);
}

int SM2ReverifySessionPin() {
  platform::ModuleStateGuard state;
  SkfSession& s = g_skfSession;
  if (!s.loaded() || !s.application) return -1;
  SecretText pin;
  ULONG retries = 0;
  if (!AskPinInDialog(pin) || VerifyUserPin(s.fn().SKF_VerifyPIN, s.application, pin, &retries) != SAR_OK) {
    s.Close();
    frame::SetLastError(err::kVerifyPin);
    return -1;
  }
  return 0;
}

int SM2VerifyPinByDialog(HAPPLICATION application, HMODULE library) {
  platform::ModuleStateGuard state;
  if (!application || !library) return -1;
  auto verify = platform::GetProc<SKF_VerifyPIN_Fn>(library, "SKF_VerifyPIN");
  SecretText pin;
  ULONG retries = 0;
  if (!verify || !AskPinInDialog(pin) || VerifyUserPin(verify, application, pin, &retries) != SAR_OK) {
    frame::SetLastError(err::kVerifyPin);
    return -1;
  }
  return 0;
}
