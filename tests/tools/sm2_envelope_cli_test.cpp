// keysign sm2 envelope and keysign sm2 open as a user runs them, over the
// demo token that keysign demo provisions: its encryption certificate is
// the recipient.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/process.h"

using testsupport::ShellQuote;

namespace {

class Sm2EnvelopeCli : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Keysign("demo").exitCode, 0);
    ASSERT_EQ(testsupport::Run("openssl x509 -in " + ShellQuote(home_.File("demo-ca/user-enc.pem")) +
                               " -outform DER -out " + ShellQuote(home_.File("enc.der")))
                  .exitCode,
              0);
  }

  // The tool in the demo home, without a controlling terminal (a PIN prompt
  // ends as cancelled).
  testsupport::ProcessResult Keysign(const std::string& args) {
    return testsupport::Run("cd " + ShellQuote(home_.path()) + " && KEYSIGN_HOME=" + ShellQuote(home_.path()) +
                            " setsid -w " + KEYSIGN_CLI + " " + args + " 2>&1");
  }

  testsupport::TempDir home_;
};

TEST_F(Sm2EnvelopeCli, TextsAndFilesRoundTrip) {
  auto made = Keysign("sm2 envelope --to demo-ca/user-enc.pem --text '数字信封 envelope'");
  ASSERT_EQ(made.exitCode, 0) << made.out;
  const std::string envelope = made.out.substr(0, made.out.find('\n'));
  auto opened = Keysign("sm2 open --pin-file demo-ca/user-pin --text " + envelope);
  ASSERT_EQ(opened.exitCode, 0) << opened.out;
  EXPECT_EQ(opened.out, "数字信封 envelope\n");

  // Without the PIN file the key's prompt asks, and here nobody answers;
  // a PIN file with another PIN answers it wrongly.
  auto unanswered = Keysign("sm2 open --text " + envelope);
  EXPECT_EQ(unanswered.exitCode, 1);
  EXPECT_NE(unanswered.out.find("-10101022"), std::string::npos) << unanswered.out;
  testsupport::WriteFile(home_.File("wrong-pin"), "00000000\n");
  auto wrong = Keysign("sm2 open --pin-file wrong-pin --text " + envelope);
  EXPECT_EQ(wrong.exitCode, 1);
  EXPECT_NE(wrong.out.find("-10101022"), std::string::npos) << wrong.out;

  testsupport::WriteFile(home_.File("data"), std::string(100000, 'q') + std::string("\0\1\2", 3));
  auto file = Keysign("sm2 envelope --to enc.der --in data --out data.env");
  ASSERT_EQ(file.exitCode, 0) << file.out;
  EXPECT_EQ(file.out, "");
  auto back = Keysign("sm2 open --pin-file demo-ca/user-pin --in data.env --out data.back");
  ASSERT_EQ(back.exitCode, 0) << back.out;
  EXPECT_TRUE(testsupport::ReadFile(home_.File("data.back")) == testsupport::ReadFile(home_.File("data")));
}

// Every form, with --pin-file accepted by each: --dn names the signer of
// the signed form and the certificate the text form opens on, and the
// other forms take it without using it.
TEST_F(Sm2EnvelopeCli, EveryFormRoundTripsAsTextAndFile) {
  const std::string dn = " --dn 'keysign demo user'", pin = " --pin-file demo-ca/user-pin";
  testsupport::WriteFile(home_.File("data"), std::string(100000, 'q') + std::string("\0\1\2", 3));
  for (const char* form : {"gm", "text", "signed"}) {
    SCOPED_TRACE(form);
    const std::string f = std::string(" --form ") + form;
    auto made = Keysign("sm2 envelope" + f + dn + pin + " --to enc.der --text '数字信封 envelope'");
    ASSERT_EQ(made.exitCode, 0) << made.out;
    const std::string envelope = made.out.substr(0, made.out.find('\n'));
    EXPECT_EQ(envelope.find('&') != std::string::npos, std::string(form) == "text") << envelope;
    auto opened = Keysign("sm2 open" + f + dn + pin + " --text '" + envelope + "'");
    ASSERT_EQ(opened.exitCode, 0) << opened.out;
    EXPECT_EQ(opened.out, "数字信封 envelope\n");

    auto file = Keysign("sm2 envelope" + f + dn + pin + " --to enc.der --in data --out data.env");
    ASSERT_EQ(file.exitCode, 0) << file.out;
    EXPECT_EQ(file.out, "");
    std::filesystem::remove(home_.File("data.back"));
    auto back = Keysign("sm2 open" + f + dn + pin + " --in data.env --out data.back");
    ASSERT_EQ(back.exitCode, 0) << back.out;
    EXPECT_TRUE(testsupport::ReadFile(home_.File("data.back")) == testsupport::ReadFile(home_.File("data")));
  }
  // A message of one form does not open as another.
  auto gm = Keysign("sm2 envelope --to enc.der --text abc");
  ASSERT_EQ(gm.exitCode, 0) << gm.out;
  auto wrong = Keysign("sm2 open --form signed" + pin + " --text " + gm.out.substr(0, gm.out.find('\n')));
  EXPECT_EQ(wrong.exitCode, 1);
  EXPECT_NE(wrong.out.find("-10101064"), std::string::npos) << wrong.out;
}

TEST_F(Sm2EnvelopeCli, UsageErrors) {
  for (const char* args : {"sm2 envelope --text x", "sm2 envelope --to enc.der",
                           "sm2 envelope --to enc.der --text x --in data", "sm2 envelope --to enc.der --in data",
                           "sm2 envelope --to enc.der --text x --out f", "sm2 envelope --to nothing.pem --text x",
                           "sm2 envelope --form frob --to enc.der --text x",
                           "sm2 envelope --form signed --to enc.der --text x", "sm2 open", "sm2 open --in data",
                           "sm2 open --text x --out f", "sm2 open --to enc.der --text x", "sm2 open --text x extra",
                           "sm2 open --form text --text x", "sm2 open --form other --text x"}) {
    EXPECT_EQ(Keysign(args).exitCode, 2) << args;
  }
}

}  // namespace
