// A caller that returns from main with an SKF session open: the process
// exits with status 0 and its buffered output, and no call reaches the key
// library once its own exit code has run.
#include <gtest/gtest.h>

#include <string>

#include "support/cert_maker.h"
#include "support/demo_token.h"
#include "support/process.h"

namespace {

using testsupport::ShellQuote;

struct ExitCase {
  const char* name;
  const char* kind;  // the caller's KIND argument
  bool watch;        // the key library that reports late calls, else the software token
};

void PrintTo(const ExitCase& c, std::ostream* os) { *os << c.name; }

class SessionAtExit : public ::testing::TestWithParam<ExitCase> {};

TEST_P(SessionAtExit, ExitsCleanlyWithItsOutputAndNoLateKeyLibraryCall) {
  const ExitCase& c = GetParam();
  testsupport::DemoToken token;
  std::string cert = token.signCertB64;
  if (c.watch) {
    token.WriteDeviceTable("TestSkfExitWatch.dll");
    const std::string watched = "exit-watch certificate";
    cert = testsupport::Base64Of(std::vector<uint8_t>(watched.begin(), watched.end()));
  }
  const auto r = testsupport::Run(std::string(KEYSIGN_EXIT_SESSION) + " " + c.kind + " " +
                                  ShellQuote(testsupport::kDemoProvider) + " " + ShellQuote(cert) + " " +
                                  testsupport::kDemoPin + " 2>&1");
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(r.out, std::string(c.kind) + " session: 0, left open\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, SessionAtExit,
                         ::testing::Values(ExitCase{"signInitForPinOnToken", "sign-pin", false},
                                           ExitCase{"signInitOnToken", "sign", false},
                                           ExitCase{"decryptInitOnToken", "decrypt", false},
                                           ExitCase{"encryptInitOnToken", "encrypt", false},
                                           ExitCase{"signInitForPinOnWatch", "sign-pin", true},
                                           ExitCase{"signInitOnWatch", "sign", true},
                                           ExitCase{"decryptInitOnWatch", "decrypt", true},
                                           ExitCase{"encryptInitOnWatch", "encrypt", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
