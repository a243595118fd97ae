// Provisioning with the keysign tool: token commands and demo-setup.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "support/softskf.h"

namespace {

using namespace testsupport;

class TokenCli : public ::testing::Test {
 protected:
  ProcessResult Keysign(const std::string& args, const std::string& input = "") {
    return testsupport::Run("KEYSIGN_HOME=" + ShellQuote(home.path()) + " " + KEYSIGN_CLI + " " + args + " 2>&1", input);
  }
  TempDir home;
};

TEST_F(TokenCli, InitGenImportListAndFiles) {
  ASSERT_EQ(Keysign("token init Key1 --serial SN77 --retries 4", "11112222\n99998888\n").exitCode, 0);
  auto again = Keysign("token init Key1 --user-pin 11112222 --admin-pin 99998888");
  EXPECT_NE(again.exitCode, 0);
  EXPECT_NE(again.out.find("exists"), std::string::npos) << again.out;
  EXPECT_NE(Keysign("token init Key2 --user-pin 123 --admin-pin 99998888").exitCode, 0);  // PIN too short

  ASSERT_EQ(Keysign("token gen Key1 C1 --pin 11112222").exitCode, 0);
  ASSERT_EQ(Keysign("token gen Key1 R1 --type rsa --bits 1024 --pin 11112222").exitCode, 0);
  auto wrong = Keysign("token gen Key1 C2 --pin 00000000");
  EXPECT_NE(wrong.exitCode, 0);
  EXPECT_NE(wrong.out.find("3 tries left"), std::string::npos) << wrong.out;

  ASSERT_EQ(testsupport::Run("openssl req -x509 -newkey rsa:1024 -nodes -keyout " + ShellQuote(home.File("k.pem")) +
                " -subj /CN=imported -out " + ShellQuote(home.File("c.pem")) + " 2>/dev/null")
                .exitCode,
            0);
  ASSERT_EQ(Keysign("token import-cert Key1 R1 " + ShellQuote(home.File("c.pem")) + " --sign --pin 11112222").exitCode,
            0);

  WriteFile(home.File("data"), std::string("file\0body", 9));
  ASSERT_EQ(Keysign("token write-file Key1 notes " + ShellQuote(home.File("data"))).exitCode, 0);
  ASSERT_EQ(Keysign("token write-file Key1 notes " + ShellQuote(home.File("data"))).exitCode, 0);  // replaces
  auto read = Keysign("token read-file Key1 notes");
  EXPECT_EQ(read.out, std::string("file\0body", 9));

  auto list = Keysign("token list");
  EXPECT_NE(list.out.find("device Key1 (serial SN77)"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("user PIN: 4 of 4 tries left"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("container C1: SM2"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("container R1: RSA"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("signing certificate /CN=imported"), std::string::npos) << list.out;
  EXPECT_NE(list.out.find("file notes: 9 bytes"), std::string::npos) << list.out;
}

TEST_F(TokenCli, DemoSetupProvisionsAUsableToken) {
  if (!HaveTool("openssl") || !HaveTool("python3")) GTEST_SKIP();
  auto setup = Keysign("demo-setup");
  ASSERT_EQ(setup.exitCode, 0) << setup.out;
  const std::string ca = home.File("demo-ca");
  for (const char* cert : {"user-sign.pem", "user-enc.pem"}) {
    auto verify = testsupport::Run("openssl verify -vfyopt distid:1234567812345678 -CAfile " + ShellQuote(ca + "/ca.pem") + " " +
                      ShellQuote(ca + "/" + cert));
    EXPECT_EQ(verify.exitCode, 0) << cert << verify.out;
  }
  auto text = testsupport::Run("openssl x509 -noout -text -in " + ShellQuote(ca + "/user-enc.pem"));
  EXPECT_NE(text.out.find("SM2-with-SM3"), std::string::npos);
  EXPECT_NE(text.out.find("Key Encipherment"), std::string::npos);
  text = testsupport::Run("openssl x509 -noout -text -in " + ShellQuote(ca + "/user-sign.pem"));
  EXPECT_NE(text.out.find("Digital Signature"), std::string::npos);

  auto table = testsupport::Run("python3 -c " + ShellQuote("import json,sys; d=json.load(open(sys.argv[1])); "
                                              "r=d['CAlist'][0]['CAInfo']['Devlist'][0]; "
                                              "print(r['strSM2DLLname'], r['strPrvKeyDecryptFunctionName'], "
                                              "r['strDevNameType'], r['strCSPname'] != '', r['strDevname'] != '')") +
                   " " + ShellQuote(home.File("devices.json")));
  EXPECT_EQ(table.out, "SoftSKF.dll PrvKeyDecrypt SoftSKF True True\n");
  EXPECT_NE(Keysign("demo-setup").exitCode, 0);  // the token is there
  const std::filesystem::path caKey = ca + "/ca.key";
  std::filesystem::permissions(caKey, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                          std::filesystem::perms::group_read | std::filesystem::perms::others_read);
  EXPECT_EQ(Keysign("demo-setup --force").exitCode, 0);
  EXPECT_EQ(std::filesystem::status(caKey).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  // The token's signing certificate holds the key the container signs with.
  setenv("KEYSIGN_HOME", home.path().c_str(), 1);
  SkfLibrary lib;
  ASSERT_EQ(lib.Load("SoftSKF.dll"), SkfLoad::kOk);
  DEVHANDLE dev = nullptr;
  HAPPLICATION app = nullptr;
  HCONTAINER con = nullptr;
  ASSERT_EQ(lib.fn().SKF_ConnectDev(SkfText("SoftSKF-Demo"), &dev), SAR_OK);
  ASSERT_EQ(lib.fn().SKF_OpenApplication(dev, SkfText("KEYSIGN"), &app), SAR_OK);
  ASSERT_EQ(lib.fn().SKF_OpenContainer(app, SkfText("SM2Keys"), &con), SAR_OK);
  ULONG retries = 0;
  ASSERT_EQ(lib.fn().SKF_VerifyPIN(app, USER_TYPE, SkfText("12345678"), &retries), SAR_OK);
  BYTE cert[2048];
  ULONG length = sizeof cert;
  ASSERT_EQ(lib.fn().SKF_ExportCertificate(con, TRUE, cert, &length), SAR_OK);
  WriteFile(home.File("sign.der"), std::string(reinterpret_cast<char*>(cert), length));
  ECCPUBLICKEYBLOB pub{};
  length = sizeof pub;
  ASSERT_EQ(lib.fn().SKF_ExportPublicKey(con, TRUE, reinterpret_cast<BYTE*>(&pub), &length), SAR_OK);
  auto certKey = testsupport::Run("openssl x509 -inform DER -in " + ShellQuote(home.File("sign.der")) + " -noout -pubkey");
  EXPECT_EQ(certKey.out, PublicPem(Sm2Public(pub).get()));
  lib.fn().SKF_CloseContainer(con);
  lib.fn().SKF_CloseApplication(app);
  lib.fn().SKF_DisConnectDev(dev);
}

}  // namespace
