// keysign demo and keysign sm2 as a user runs them.
#include <gtest/gtest.h>

#include "support/process.h"

using testsupport::ShellQuote;

namespace {

testsupport::ProcessResult Keysign(const testsupport::TempDir& home, const std::string& args) {
  return testsupport::Run("cd " + ShellQuote(home.path()) + " && KEYSIGN_HOME=" + ShellQuote(home.path()) + " " +
                          KEYSIGN_CLI + " " + args + " 2>&1");
}

TEST(Sm2Cli, DemoProvisionsSignsAndOpensslVerifiesWithoutShowingThePin) {
  testsupport::TempDir home;
  auto first = Keysign(home, "demo");
  ASSERT_EQ(first.exitCode, 0) << first.out;
  EXPECT_NE(first.out.find("provisioning"), std::string::npos);
  EXPECT_NE(first.out.find("verifies SM2Sign: yes"), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("verifies GMSM2Sign: yes"), std::string::npos) << first.out;
  const std::string pin = testsupport::ReadFile(home.File("demo-ca/user-pin"));
  ASSERT_EQ(pin.size(), 8u);
  EXPECT_EQ(first.out.find(pin), std::string::npos);

  // The log file that GMSM2Sign wrote into the current directory is named.
  const size_t at = first.out.find("log of GMSM2Sign and SM2AttachSign: ");
  ASSERT_NE(at, std::string::npos) << first.out;
  const std::string logName = first.out.substr(at + 36, first.out.find(' ', at + 36) - (at + 36));
  EXPECT_NE(testsupport::ReadFile(home.File(logName)).find("GMSM2Sign E reResult:"), std::string::npos) << logName;

  auto again = Keysign(home, "demo");
  ASSERT_EQ(again.exitCode, 0) << again.out;
  EXPECT_EQ(again.out.find("provisioning"), std::string::npos);
  EXPECT_EQ(again.out.find(pin), std::string::npos);
}

TEST(Sm2Cli, UsageErrors) {
  testsupport::TempDir home;
  for (const char* args : {"sm2", "sm2 sign --text x", "sm2 sign --dn CN=a", "sm2 sign --dn CN=a --text x --in f",
                           "sm2 hash --dn CN=a --text x --der", "sm2 frob --dn CN=a"}) {
    EXPECT_EQ(Keysign(home, args).exitCode, 2) << args;
  }
}

}  // namespace
