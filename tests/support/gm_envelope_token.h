// The GM/T 0010 envelope exports on the demo token: the token's encryption
// certificate as the recipient that the token opens for, the peer recipient
// of GMEnvelopePeer (its key in a PEM file) as the one only OpenSSL opens
// for, and the PIN dialog answered.  Each test ends with the session
// closed, no token fault set and no handle left open.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "keysign.h"
#include "platform/ui/scripted.h"
#include "support/demo_token.h"
#include "support/gm_envelope_peer.h"

namespace testsupport {

// A case of a table of token faults while making an envelope: the fault
// (SOFTSKF_FAULT) and the code the export ends with.
struct SealFault {
  const char* name;
  const char* fault;
  int code;
};

// A case of a table of token faults while opening an envelope: the fault,
// what the PIN dialog is answered with (null: cancelled), the code, and
// whether the session is still open after the failure.
struct OpenFault {
  const char* name;
  const char* fault;
  const char* pin;
  int code;
  bool sessionOpen;
};

void PrintTo(const SealFault& c, std::ostream* os);
void PrintTo(const OpenFault& c, std::ostream* os);

// The test name of a fault case: its name.
template <typename Fault>
std::string FaultName(const ::testing::TestParamInfo<Fault>& info) {
  return info.param.name;
}

class GMEnvelopeTokenTest : public GMEnvelopePeer {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The token's encryption certificate as Base64 of its DER.
  const std::string& TokenRecipient() const { return token_.encCertB64; }

  // An envelope made on the encryption session (opened when none is).
  std::string Envelop(const std::string& text, const std::string& certB64);
  // Answers the next PIN dialog with the demo PIN.
  void AnswerPin();
  // A file of size random bytes.
  std::string Source(size_t size);

  // The enveloping exports of one form, as text and as file.
  using SealText = void (*)(const char* src, const char* certB64, CString& out);
  using SealFile = void (*)(const char* srcFile, const char* certB64, const char* outFile, CString& out);
  using OpenText = void (*)(const char* envelope, CString& out);

  // A file form into out for the token's recipient, the encryption session
  // opened when none is: the last-error code it ends with; the caller's
  // string is left as it was.
  int SealFileFor(SealFile seal, const std::string& in, const std::string& out);
  // The case's fault while "content" is sealed on a new encryption session:
  // its code, out as it was, the session alone left open.
  void ExpectSealFault(const SealFault& c, SealText seal);
  // The case's fault while text is opened on the session that is open:
  // its code, out as it was, the session open or closed as the case says.
  void ExpectOpenFault(const OpenFault& c, OpenText open, const std::string& text);

  DemoToken token_;
  std::optional<platform::ui::testing::ScriptedDialogs> dialogs_;
};

}  // namespace testsupport
