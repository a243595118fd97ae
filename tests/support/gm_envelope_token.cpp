/*
 * Drives the envelope exports against the demo token through three globals: the last-error code,
 * the session and the SOFTSKF_FAULT variable. The helpers seed the error code and the output
 * string before a call, so a test can tell a value that was set from one left alone.
 */
#include "support/gm_envelope_token.h"

#include <cstdlib>

#include "frame/last_error.h"
#include "keys/skf_session.h"
#include "resources/resource.h"
#include "support/sm2_keys.h"

namespace testsupport {

void GMEnvelopeTokenTest::SetUp() {
  GMEnvelopePeer::SetUp();
  dialogs_.emplace();
  g_lastError = 0;
}

void GMEnvelopeTokenTest::TearDown() {
  // The session has to be closed before the handles are counted below, as an open one holds three.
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

std::string GMEnvelopeTokenTest::Source(size_t size) {
  const Bytes bytes = RandomBytes(size);
  WriteFile(dir_.File("source"), std::string(bytes.begin(), bytes.end()));
  return dir_.File("source");
}

int GMEnvelopeTokenTest::SealFileFor(SealFile seal, const std::string& in, const std::string& out) {
  if (!g_skfSession.container) {
    EXPECT_EQ(SM2EncryptInit(), 0);
  }
  CString untouched = "keep";
  // Starts at a nonzero code, so a returned 0 shows that the export itself reported success.
  g_lastError = 1;
  seal(in.c_str(), TokenRecipient().c_str(), out.c_str(), untouched);
  EXPECT_EQ(untouched.str(), "keep") << "the texts went to the file";
  return g_lastError;
}

void GMEnvelopeTokenTest::ExpectSealFault(const SealFault& c, SealText seal) {
  ASSERT_EQ(SM2EncryptInit(), 0);
  // Set only once the session is open, so the fault meets the sealing and not SM2EncryptInit. It
  // stays set until TearDown.
  setenv("SOFTSKF_FAULT", c.fault, 1);
  CString out = "keep";
  g_lastError = 0;
  seal("content", TokenRecipient().c_str(), out);
  EXPECT_EQ(g_lastError, c.code);
  EXPECT_EQ(out.str(), "keep");
  EXPECT_EQ(token_.OpenHandles(), 3u) << "the session alone";
}

void GMEnvelopeTokenTest::ExpectOpenFault(const OpenFault& c, OpenText open, const std::string& text) {
  if (c.pin) {
    // The answer is queued before the call, because open runs the dialog before it returns.
    dialogs_->Next(IDD_INPUT_PIN).Type(IDC_PIN, c.pin).Click(IDOK);
  } else {
    dialogs_->Next(IDD_INPUT_PIN).Click(IDCANCEL);
  }
  setenv("SOFTSKF_FAULT", c.fault, 1);
  CString out = "keep";
  g_lastError = 0;
  open(text.c_str(), out);
  EXPECT_EQ(out.str(), "keep");
  EXPECT_EQ(g_lastError, c.code);
  EXPECT_EQ(token_.OpenHandles(), c.sessionOpen ? 3u : 0u);
  EXPECT_EQ(g_skfSession.loaded(), c.sessionOpen);
}

void PrintTo(const SealFault& c, std::ostream* os) { *os << c.name; }
void PrintTo(const OpenFault& c, std::ostream* os) { *os << c.name; }

}  // namespace testsupport
