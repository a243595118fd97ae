// The one process-wide session on a key: a key maker's SKF library, one
// connected device, one open application and one open container.  Opened by
// the Init exports, closed by the Final exports; the SM2 operations on the
// key run against it.  The short sessions of the verifications on a key
// are objects of their own.
#pragma once

#include <string>

#include "platform/os/secret_text.h"
#include "keys/skf_library.h"
#include "keys/skf_walk.h"
#include "platform/win32/CString.h"

class SkfSession {
 public:
  SkfSession() = default;
  ~SkfSession() { Close(); }
  SkfSession(const SkfSession&) = delete;
  SkfSession& operator=(const SkfSession&) = delete;

  // Closes container, application and device (in that order), then frees
  // the library.  Nothing happens when no library is loaded.
  void Close();
  // Closes the container, the application and the device only.
  void CloseHandles();
  // Forgets the handles and leaves the library loaded, without calling into
  // it.
  void Abandon();
  // Takes the device, application and container a walk stopped at.
  void Take(SkfPlace& at);

  bool loaded() const { return library.loaded(); }
  const SkfFunctions& fn() const { return library.fn(); }

  SkfLibrary library;
  SkfDevice device;
  SkfApplication application;
  SkfContainer container;
  // Which key of the container certificates and public keys are exported
  // for: TRUE signing, FALSE encryption.  Survives a close.
  BOOL signKeyFlag = FALSE;
  // The library's private-key decryption export, as the device table named
  // it when the session was opened.
  std::string prvKeyDecryptName;
};

// The process-wide session.  It is destroyed at exit, when the key library
// may have run its own exit code already: it then abandons its handles and
// its library instead of closing them.
class ProcessSkfSession : public SkfSession {
 public:
  ProcessSkfSession() = default;
  ~ProcessSkfSession() { Abandon(); }
};

extern ProcessSkfSession g_skfSession;

// The user PIN that the key last accepted at a PIN opener, and the
// certificate it was accepted for; they outlive sessions.
extern SecretText g_cachedPin;
extern CString g_cachedPinCert;
