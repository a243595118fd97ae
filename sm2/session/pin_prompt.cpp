#include "sm2/session/pin_prompt.h"

#include "frame/error_codes.h"
#include "frame/input_pin_dlg.h"
#include "keys/skf_session.h"
#include "platform/win32/module.h"
#include "platform/win32/module_state.h"

bool AskPinInDialog(SecretText& pin) {
  pin.Clear();
  CInputPinDlg dlg(nullptr);
  const bool ok = dlg.DoModal() == IDOK;
  if (ok) pin.Assign(dlg.m_strPin.str());
  // Same length, same buffer: the dialog's copy is overwritten in place.
  dlg.m_strPin = std::string(dlg.m_strPin.str().size(), '\0');
  return ok;
}

ULONG VerifyUserPin(SKF_VerifyPIN_Fn verify, HAPPLICATION application, const SecretText& pin, ULONG* retries) {
  *retries = 0;
  return verify(application, USER_TYPE, SkfText(pin.str()), retries);
}

int SM2ReverifySessionPin(SkfSession& session) {
  platform::ModuleStateGuard state;
  if (!session.loaded() || !session.application) return err::kNoCode;
  SecretText pin;
  ULONG retries = 0;
  if (!AskPinInDialog(pin) ||
      VerifyUserPin(session.fn().SKF_VerifyPIN, session.application.get(), pin, &retries) != SAR_OK) {
    session.Close();
    return err::kVerifyPin;
  }
  return 0;
}

int SM2VerifyPinByDialog(HAPPLICATION application, HMODULE library) {
  platform::ModuleStateGuard state;
  if (!application || !library) return err::kNoCode;
  auto verify = platform::GetProc<SKF_VerifyPIN_Fn>(library, "SKF_VerifyPIN");
  SecretText pin;
  ULONG retries = 0;
  if (!verify || !AskPinInDialog(pin) || VerifyUserPin(verify, application, pin, &retries) != SAR_OK) {
    return err::kVerifyPin;
  }
  return 0;
}
