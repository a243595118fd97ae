// The exports that open and close the SkfSession.
#include <string>

#include "frame/export_args.h"
#include "frame/export_guard.h"
#include "keys/skf_session.h"
#include "keysign.h"
#include "platform/win32/module_state.h"
#include "sm2/session/pin_prompt.h"
#include "sm2/session/session_open.h"
#include "sm2/session/sign_cert_choice.h"

namespace {

// The certificate of the caller's choice (the record as given with an
// empty dn), then the session on its container in place of any open one:
// 0 or the code.
int OpenOnChosenCertificate(const char* dn, CertRecord* rec) {
  if (!rec) return err::kParam;
  g_skfSession.Close();
  if (int code = ChooseSigningCertificate(dn, rec)) return code;
  return OpenSessionOnCertificate(g_skfSession, *rec);
}

void RememberPin(const SecretText& pin, const CertRecord* rec) {
  g_cachedPin.Assign(pin.str());
  g_cachedPinCert = frame::FieldText(rec->strCertBase64);
}

// A PIN the key rejected: the cache goes, and so does the session.
void ForgetRejectedPin() {
  g_cachedPin.Clear();
  g_cachedPinCert.Empty();
  g_skfSession.Close();
}

ULONG VerifySessionPin(const SecretText& pin, ULONG* retries) {
  return VerifyUserPin(g_skfSession.fn().SKF_VerifyPIN, g_skfSession.application.get(), pin, retries);
}

}  // namespace

extern "C" KEYSIGN_API int SM2SignInitForPIN(const char* pin, const char* dn, CertRecord* rec) {
  return frame::GuardedExport(-1, [&] {
    platform::ModuleStateGuard state;
    if (frame::TextEmpty(pin)) return frame::FailWith(err::kEmptyPin);
    if (int code = OpenOnChosenCertificate(dn, rec)) return frame::FailWith(code);
    const SecretText given(pin);
    ULONG retries = 0;
    if (VerifySessionPin(given, &retries) != SAR_OK) {
      ForgetRejectedPin();
      frame::SetLastError(err::kVerifyPin);
      return retries != 0 ? static_cast<int>(retries) : -2;
    }
    RememberPin(given, rec);
    return 0;
  });
}

extern "C" KEYSIGN_API int SM2SignInit(const char* dn, CertRecord* rec) {
  return frame::GuardedExport(-1, [&] {
    platform::ModuleStateGuard state;
    if (int code = OpenOnChosenCertificate(dn, rec)) return frame::FailWith(code);
    return 0;
  });
}

extern "C" KEYSIGN_API int SM2SignLoginInit(const char* dn, CertRecord* rec) {
  return frame::GuardedExport(-1, [&] {
    platform::ModuleStateGuard state;
    if (int code = OpenOnChosenCertificate(dn, rec)) return frame::FailWith(code);
    SecretText pin;
    if (!g_cachedPinCert.IsEmpty() && g_cachedPinCert.str() == frame::FieldText(rec->strCertBase64) &&
        !g_cachedPin.IsEmpty()) {
      pin.Assign(g_cachedPin.str());
    } else if (!AskPinInDialog(pin)) {
      g_skfSession.Close();
      return frame::FailWith(err::kVerifyPin);
    }
    ULONG retries = 0;
    if (VerifySessionPin(pin, &retries) != SAR_OK) {
      ForgetRejectedPin();
      return frame::FailWith(err::kVerifyPin);
    }
    RememberPin(pin, rec);
    return 0;
  });
}

extern "C" KEYSIGN_API int SM2DecryptInit(CertRecord* rec) {
  return frame::GuardedExport(-1, [&] {
    platform::ModuleStateGuard state;
    // Always the record as given.
    if (int code = OpenOnChosenCertificate("", rec)) return frame::FailWith(code);
    return 0;
  });
}

extern "C" KEYSIGN_API int SM2EncryptInit(void) {
  return frame::GuardedExport(-1, [&] {
    platform::ModuleStateGuard state;
    g_skfSession.Close();
    if (int code = OpenSessionOnFirstEccContainer(g_skfSession)) return frame::FailWith(code);
    return 0;
  });
}

extern "C" KEYSIGN_API int SM2SignFinal(void) {
  return frame::GuardedExport(0, [] {
    g_skfSession.Close();
    return 0;
  });
}

extern "C" KEYSIGN_API int SM2EncryptFinal(void) { return SM2SignFinal(); }

extern "C" KEYSIGN_API int SM2DecryptFinal(void) { return SM2SignFinal(); }
