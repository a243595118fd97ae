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

  // The log file that GMSM2Sign wrote into the current directory is named by its whole path.
  const size_t at = first.out.find("log of GMSM2Sign and SM2AttachSign: ");
  ASSERT_NE(at, std::string::npos) << first.out;
  const std::string logPath = first.out.substr(at + 36, first.out.find('\n', at + 36) - (at + 36));
  EXPECT_EQ(logPath.rfind(home.path() + "/", 0), 0u) << logPath;
  EXPECT_NE(testsupport::ReadFile(logPath).find("GMSM2Sign E reResult:"), std::string::npos) << logPath;

  auto again = Keysign(home, "demo");
  ASSERT_EQ(again.exitCode, 0) << again.out;
  EXPECT_EQ(again.out.find("provisioning"), std::string::npos);
  EXPECT_EQ(again.out.find(pin), std::string::npos);
}

TEST(Sm2Cli, DemoGoesOnToTheEnvelopeTheSealsAndTheirList) {
  testsupport::TempDir home;
  auto demo = Keysign(home, "demo");
  ASSERT_EQ(demo.exitCode, 0) << demo.out;
  for (const char* line : {"SM2VerifyAttachSign verifies it (signer keysign demo user): yes",
                           "signed data 1.2.156.10197.6.1.4.2.2: yes",
                           "GMSM2DecryptEnvelop on the key: the same text: yes",
                           "enveloped data 1.2.156.10197.6.1.4.2.3: yes",
                           "GetBmpFromSealData give the same pixel rows back: yes",
                           "file: PC bitmap, Windows 3.x format, 120 x 120 x 24",
                           "file: PNG image data, 159 x 159, 8-bit/color RGBA", "(python3 json reads 1)",
                           "SoftSKF-Demo/KEYSIGN/SM2Keys (SoftSKF.dll): CN=keysign demo user,O=keysign demo,C=CN"}) {
    EXPECT_NE(demo.out.find(line), std::string::npos) << line << "\n" << demo.out;
  }
  // One line a step: the message check prints no block of its own.
  EXPECT_EQ(demo.out.find("signature valid\n"), std::string::npos) << demo.out;
  // The files the steps name, read by programs of their own.
  for (const char* der : {"demo-envelope.der", "demo-signed.der"}) {
    EXPECT_EQ(testsupport::Run("openssl asn1parse -inform DER -in " + ShellQuote(home.File(der))).exitCode, 0) << der;
  }
  const auto seal = testsupport::Run("cd " + ShellQuote(home.path()) + " && KEYSIGN_HOME=" + ShellQuote(home.path()) +
                                     " " + KEYSIGN_CLI + " token read-file SoftSKF-Demo _QOVA_SEALNAME_");
  EXPECT_EQ(seal.out.substr(0, 4), "LAES");
  const auto listed = testsupport::Run(
      "python3 -c " +
      ShellQuote("import base64,json,sys\n"
                 "r=json.load(open(sys.argv[1],encoding='gbk'))['CertAndSeallist'][0]\n"
                 "print(base64.b64decode(r['strSealimage'])==open(sys.argv[2],'rb').read(), r['strDevDLLname'])\n") +
      " " + ShellQuote(home.File("demo-list.json")) + " " + ShellQuote(home.File("keysign demo.png")));
  EXPECT_EQ(listed.out, "True SoftSKF.dll\n");
}

TEST(Sm2Cli, UsageErrors) {
  testsupport::TempDir home;
  for (const char* args : {"sm2", "sm2 sign --text x", "sm2 sign --dn CN=a", "sm2 sign --dn CN=a --text x --in f",
                           "sm2 hash --dn CN=a --text x --der", "sm2 frob --dn CN=a"}) {
    EXPECT_EQ(Keysign(home, args).exitCode, 2) << args;
  }
}

}  // namespace
