// The exports that open and close the SkfSession.
#include <cstring>
#include <string>

#include "frame/export_args.h"
#include "frame/export_guard.h"
#include "keysign.h"
#include "platform/win32/module_state.h"
#include "sm2/session/pin_prompt.h"
#include "sm2/session/session_open.h"
#include "sm2/session/sign_cert_choice.h"
#include "keys/skf_session.h"

namespace {

std::string CertText(const CertRecord* rec) {
  return std::string(rec->strCertBase64, strnlen(rec->strCertBase64, sizeof rec->strCertBase64));
}

void RememberPin(const SecretText& pin, const CertRecord* rec) {
  g_cachedPin.Assign(pin.str());
  g_cachedPinCert = CertText(rec);
}

// A PIN the key rejected: the cache goes, and so does the session.
void RejectedPin() {
  g_cachedPin.Clear();
  g_cachedPinCert.Empty();
  g_skfSession.Close();
  frame::SetLastError(err::kVerifyPin);
}

}  // namespace

extern "C" KEYSIGN_API int SM2SignInitForPIN(const char* pin, const char* dn, CertRecord* rec) {
  return frame::GuardedExport(-1, [&] {
    platform::ModuleStateGuard state;
    if (!pin || !*pin) {
      frame::SetLastError(err::kEmptyPin);
      return -1;
    }
    if (!rec) return frame::FailWith(err::kParam);
    g_skfSession.Close();
    if (ChooseSigningCertificate(dn, rec) != 0 || OpenSessionOnCertificate(*rec) != 0) return -1;
    const SecretText given(pin);
    ULONG retries = 0;
    if (VerifyUserPin(g_skfSession.fn().SKF_VerifyPIN, g_skfSession.application, given, &retries) != SAR_OK) {
      RejectedPin();
      return retries != 0 ? static_cast<int>(retries) : -2;
    }
    RememberPin(given, rec);
    return 0;
  });
}

extern "C" KEYSIGN_API int SM2SignInit(const char* dn, CertRecord* rec) {
  return frame::GuardedExport(-1, [&] {
    platform::ModuleStateGuard state;
    if (!rec) return frame::FailWith(err::kParam);
    g_skfSession.Close();
    if (ChooseSigningCertificate(dn, rec) != 0) return -1;
    return OpenSessionOnCertificate(*rec);
  });
}

extern "C" KEYSIGN_API int SM2SignLoginInit(const char* dn, CertRecord* rec) {
  return frame::GuardedExport(-1, [&] {
    platform::ModuleStateGuard state;
    if (!rec) return frame::FailWith(err::kParam);
    g_skfSession.Close();
    if (ChooseSigningCertificate(dn, rec) != 0 || OpenSessionOnCertificate(*rec) != 0) return -1;
    SecretText pin;
    if (!g_cachedPinCert.IsEmpty() && g_cachedPinCert.str() == CertText(rec) && !g_cachedPin.IsEmpty()) {
      pin.Assign(g_cachedPin.str());
    } else if (!AskPinInDialog(pin)) {
      g_skfSession.Close();
      frame::SetLastError(err::kVerifyPin);
      return -1;
    }
    ULONG retries = 0;
    if (VerifyUserPin(g_skfSession.fn().SKF_VerifyPIN, g_skfSession.application, pin, &retries) != SAR_OK) {
      RejectedPin();
      return -1;
    }
    RememberPin(pin, rec);
    return 0;
  });
}

extern "C" KEYSIGN_API int SM2DecryptInit(CertRecord* rec) {
  return frame::GuardedExport(-1, [&] {
    platform::ModuleStateGuard state;
    if (!rec) return frame::FailWith(err::kParam);
    g_skfSession.Close();
    if (RequireCertificate(rec) != 0) return -1;
    return OpenSessionOnCertificate(*rec);
  });
}

extern "C" KEYSIGN_API int SM2EncryptInit(void) {
  return frame::GuardedExport(-1, [&] {
    platform::ModuleStateGuard state;
    g_skfSession.Close();
    return OpenSessionOnFirstEccContainer();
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
