// The GM/T 0010 envelope exports on the demo token: the token's encryption
// certificate as the recipient that the token opens for, the peer recipient
// of GMEnvelopePeer (its key in a PEM file) as the one only OpenSSL opens
// for, and the PIN dialog answered.  Each test ends with the session
// closed, no token fault set and no handle left open.
#pragma once

#include <optional>
#include <string>

#include "keysign.h"
#include "platform/ui/scripted.h"
#include "support/demo_token.h"
#include "support/gm_envelope_peer.h"

namespace testsupport {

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

  DemoToken token_;
  std::optional<platform::ui::testing::ScriptedDialogs> dialogs_;
};

}  // namespace testsupport
