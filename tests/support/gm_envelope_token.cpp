#include "support/gm_envelope_token.h"

#include <cstdlib>

#include "frame/last_error.h"
#include "keys/skf_session.h"
#include "resources/resource.h"

namespace testsupport {

void GMEnvelopeTokenTest::SetUp() {
  GMEnvelopePeer::SetUp();
  dialogs_.emplace();
  g_lastError = 0;
}

void GMEnvelopeTokenTest::TearDown() {
  SM2DecryptFinal();
  unsetenv("SOFTSKF_FAULT");
  dialogs_.reset();
  EXPECT_EQ(token_.OpenHandles(), 0u) << "handles left open";
}

std::string GMEnvelopeTokenTest::Envelop(const std::string& text, const std::string& certB64) {
  if (!g_skfSession.container) {
    EXPECT_EQ(SM2EncryptInit(), 0);
  }
  CString out;
  GMSM2EncryptEnvelop(text.c_str(), certB64.c_str(), out);
  EXPECT_EQ(g_lastError, 0);
  EXPECT_FALSE(out.IsEmpty());
  return out.str();
}

void GMEnvelopeTokenTest::AnswerPin() { dialogs_->Next(IDD_INPUT_PIN).Type(IDC_PIN, kDemoPin).Click(IDOK); }

}  // namespace testsupport
