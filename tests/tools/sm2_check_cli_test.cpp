// keysign sm2 verify and keysign sm2 p7 as a user runs them, over the demo
// token that keysign demo provisions.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/process.h"

using testsupport::ShellQuote;

namespace {

class Sm2CheckCli : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(Keysign("demo").exitCode, 0); }

  testsupport::ProcessResult Keysign(const std::string& args) {
    return testsupport::Run("cd " + ShellQuote(home_.path()) + " && KEYSIGN_HOME=" + ShellQuote(home_.path()) + " " +
                            KEYSIGN_CLI + " " + args + " 2>&1");
  }
  std::string Last(const std::string& out) {
    std::string line = out.substr(0, out.find('\n'));
    return line;
  }
  const std::string kKey = "--dn 'keysign demo user' --pin-file demo-ca/user-pin";

  testsupport::TempDir home_;
};

TEST_F(Sm2CheckCli, DemoMakesAndVerifiesAnAttachedMessage) {
  auto r = Keysign("demo");
  EXPECT_NE(r.out.find("SM2VerifyAttachSign verifies it (signer keysign demo user): yes"), std::string::npos)
      << r.out;
}

TEST_F(Sm2CheckCli, MessagesSignedOnTheKeyVerify) {
  auto attached = Keysign("sm2 p7 sign " + kKey + " --text abc");
  ASSERT_EQ(attached.exitCode, 0) << attached.out;
  const std::string message = Last(attached.out);
  auto ok = Keysign("sm2 p7 verify --msg " + message);
  EXPECT_EQ(ok.exitCode, 0) << ok.out;
  EXPECT_NE(ok.out.find("signature valid\nsigner: keysign demo user\nissuer: keysign demo CA"), std::string::npos);

  testsupport::WriteFile(home_.File("data.bin"), std::string("d\0ata", 5));
  ASSERT_EQ(Keysign("sm2 p7 sign " + kKey + " --in data.bin --detached --out msg.b64").exitCode, 0);
  EXPECT_EQ(Keysign("sm2 p7 verify --msg-file msg.b64 --detached --in data.bin").exitCode, 0);
  testsupport::WriteFile(home_.File("data.bin"), std::string("d\0atA", 5));
  auto bad = Keysign("sm2 p7 verify --msg-file msg.b64 --detached --in data.bin");
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_NE(bad.out.find("-10101020"), std::string::npos) << bad.out;
}

TEST_F(Sm2CheckCli, SignedFilesGoToTheOutputFile) {
  testsupport::WriteFile(home_.File("data"), "file to sign");
  for (const std::string form : {"", " --der"}) {
    std::filesystem::remove(home_.File("sig"));
    auto r = Keysign("sm2 sign " + kKey + " --in data --out sig" + form);
    ASSERT_EQ(r.exitCode, 0) << form << r.out;
    const std::string sig = testsupport::ReadFile(home_.File("sig"));
    ASSERT_FALSE(sig.empty()) << form;
    EXPECT_EQ(r.out.find(sig), std::string::npos) << form;  // written, not printed
    EXPECT_EQ(Keysign("sm2 verify --cert demo-ca/user-sign.pem --in data --sig-file sig" + form).exitCode, 0) << form;
  }
}

// The device table may name the key library in any case, as on Windows.
TEST_F(Sm2CheckCli, LibraryNamesMatchWithoutRegardToCase) {
  std::string table = testsupport::ReadFile(home_.File("devices.json"));
  const size_t at = table.find("SoftSKF.dll");
  ASSERT_NE(at, std::string::npos) << table;
  table.replace(at, 11, "softskf.DLL");
  testsupport::WriteFile(home_.File("devices.json"), table);
  auto r = Keysign("sm2 sign " + kKey + " --text abc");
  EXPECT_EQ(r.exitCode, 0) << r.out;
}

TEST_F(Sm2CheckCli, SignaturesVerifyOnTheKeyAndInSoftware) {
  auto raw = Keysign("sm2 sign " + kKey + " --text abc");
  ASSERT_EQ(raw.exitCode, 0) << raw.out;
  auto der = Keysign("sm2 sign " + kKey + " --text abc --der");
  ASSERT_EQ(der.exitCode, 0) << der.out;
  const std::string cert = "--cert demo-ca/user-sign.pem";
  EXPECT_EQ(Keysign("sm2 verify " + cert + " --text abc --sig " + Last(raw.out)).exitCode, 0);
  EXPECT_EQ(Keysign("sm2 verify " + cert + " --text abc --der --sig " + Last(der.out)).exitCode, 0);
  testsupport::WriteFile(home_.File("sig"), Last(der.out));
  testsupport::WriteFile(home_.File("data"), "abd");
  auto bad = Keysign("sm2 verify " + cert + " --in data --der --sig-file sig");
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_NE(bad.out.find("-10101020"), std::string::npos) << bad.out;
}

TEST_F(Sm2CheckCli, UsageErrors) {
  for (const char* args :
       {"sm2 verify --text x --sig s", "sm2 verify --cert c --sig s", "sm2 verify --cert c --text x",
        "sm2 verify --cert c --text x --in f --sig s", "sm2 p7", "sm2 p7 frob", "sm2 p7 sign --text x",
        "sm2 p7 verify --msg m --msg-file f", "sm2 p7 verify --msg m --text x", "sm2 p7 verify --msg m --detached",
        "sm2 p7 verify --msg m --dn d"}) {
    EXPECT_EQ(Keysign(args).exitCode, 2) << args;
  }
}

}  // namespace
