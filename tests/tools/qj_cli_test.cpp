// keysign qj and keysign seal write on the software token.
#include <gtest/gtest.h>

#include <string>

#include "support/process.h"
#include "support/seal_fixture.h"
#include "support/sm2_keys.h"
#include "support/softskf.h"

namespace {

using testsupport::ShellQuote;

// Googletest builds the fixture anew for each test, so a changed PIN or a used-up try in one test
// does not reach another. The PIN files end with a newline, as an editor would leave them, and the
// tool must not count it as part of the PIN.
class CliQj : public ::testing::Test {
 protected:
  CliQj() {
    testsupport::WriteFile(dir_.File("pin"), std::string(testsupport::kUserPin) + "\n");
    testsupport::WriteFile(dir_.File("wrong"), "00000000\n");
    testsupport::WriteFile(dir_.File("new"), "55667788\n");
  }
  testsupport::ProcessResult Cli(const std::string& args, const std::string& input = "") {
    return testsupport::Run("LC_ALL=C.UTF-8 " + ShellQuote(KEYSIGN_CLI) + " " + args + " 2>&1", input);
  }
  // Without the container the options name just the device and the application, which is all that
  // seal write needs.
  std::string Key(bool container = true) {
    return std::string(" --dll SoftSKF.dll --dev ") + testsupport::kDevice + " --app " + testsupport::kApplication +
           (container ? std::string(" --con ") + testsupport::kContainer : std::string());
  }
  std::string Pin(const char* file) { return " --pin-file " + ShellQuote(dir_.File(file)); }

  testsupport::SoftSkfToken token_;
  testsupport::TempDir dir_;
};

TEST_F(CliQj, PinsAreCheckedAndChanged) {
  // The steps share one token and depend on their order. The wrong PIN leaves 2 tries; the
  // accepted one after it, read from standard input as no --pin-file is given, brings the count
  // back. That is why the old PIN, refused after the change, again leaves 2 and not 1. The last
  // step names a device that does not exist and gets the text that covers several causes.
  const struct {
    std::string args, input;
    int exitCode;
    const char* out;
  } steps[] = {
      {"qj verify-pin" + Key() + Pin("pin"), "", 0, "PIN: accepted\n"},
      {"qj verify-pin" + Key() + Pin("wrong"), "", 1, "PIN: refused, 2 tries left\n"},
      {"qj verify-pin" + Key(), std::string(testsupport::kUserPin) + "\n", 0, "PIN: accepted\n"},
      {"qj change-pin" + Key() + Pin("pin") + " --new-pin-file " + ShellQuote(dir_.File("new")), "", 0,
       "PIN change: accepted\n"},
      {"qj verify-pin" + Key() + Pin("pin"), "", 1, "PIN: refused, 2 tries left\n"},
      {"qj verify-pin" + Key() + Pin("new"), "", 0, "PIN: accepted\n"},
      {"qj verify-pin --dev NoKey --con Keys" + Pin("new"), "", 1,
       "PIN: refused (locked PIN, or no such key, application or container)\n"},
  };
  for (const auto& s : steps) {
    const auto r = Cli(s.args, s.input);
    EXPECT_EQ(r.exitCode, s.exitCode) << s.args;
    EXPECT_EQ(r.out, s.out) << s.args;
  }
}

TEST_F(CliQj, AHashSignedOnTheKeyVerifiesWithOpensslOverTheText) {
  const auto hash = Cli("qj hash" + Key() + " --text 'named key'");
  ASSERT_EQ(hash.exitCode, 0) << hash.out;
  // A 32-byte hash is 44 Base64 characters, and the newline makes 45.
  ASSERT_EQ(hash.out.size(), 45u);
  const auto sign = Cli("qj sign" + Key() + Pin("pin") + " --hash " + hash.out.substr(0, 44));
  ASSERT_EQ(sign.exitCode, 0) << sign.out;
  const auto der = testsupport::SignatureDerOfBase64(sign.out.substr(0, sign.out.size() - 1));
  ASSERT_FALSE(der.empty()) << sign.out;
  testsupport::WriteFile(dir_.File("sig"), std::string(der.begin(), der.end()));
  testsupport::WriteFile(dir_.File("msg"), "named key");
  // OpenSSL is given the text and not the hash. SM2 verification hashes a value made from the
  // signer's public key ahead of the text, so the signature holds only if qj hash did the same
  // with the key of this container.
  testsupport::WriteFile(dir_.File("pub.pem"), testsupport::PublicPem(testsupport::Sm2Public(token_.signPub).get()));
  EXPECT_EQ(testsupport::Run(testsupport::OpensslSm2VerifyCommand(dir_.File("pub.pem"), dir_.File("msg"),
                                                                  dir_.File("sig")))
                .exitCode,
            0);
  // The same call with the wrong PIN must fail, which shows that signing depends on the PIN.
  EXPECT_EQ(Cli("qj sign" + Key() + Pin("wrong") + " --hash " + hash.out.substr(0, 44)).out,
            "keysign qj: QJ_Signbyhash failed: -2 (PIN refused)\n");
}

TEST_F(CliQj, SealWriteStoresTheBmpWithoutAPin) {
  const std::string bmp = dir_.File("p.bmp");
  // A row of 7 pixels takes 21 bytes and is padded to 24, as BMP rows end on a multiple of 4.
  // Three rows make 72 bytes, and with the 54 bytes of headers the file has 126.
  ASSERT_EQ(testsupport::Run("python3 -c " + ShellQuote("import struct,sys\n"
                                                         "w,h=7,3\n"
                                                         "bits=bytes(range(24))*h\n"
                                                         "open(sys.argv[1],'wb').write(b'BM'+struct.pack('<IHHI',54+len(bits),0,0,54)"
                                                         "+struct.pack('<IiiHHIIiiII',40,w,h,1,24,0,len(bits),0,0,0,0)+bits)\n") +
                             " " + ShellQuote(bmp))
                .exitCode,
            0);
  const auto r = Cli("seal write" + Key(false) + " --bmp " + ShellQuote(bmp));
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(r.out, std::string(testsupport::kDevice) + "/" + testsupport::kApplication +
                       ": seal file _QOVA_SEALNAME_ holds the 7 x 3 picture of " + bmp + " (no PIN asked)\n");
  // Reading the file back through another command shows that it was stored; it begins with LAES
  // and not with the BM of the picture.
  const auto stored = Cli(std::string("token read-file ") + testsupport::kDevice + " _QOVA_SEALNAME_ --app " +
                          testsupport::kApplication);
  EXPECT_EQ(stored.out.substr(0, 4), "LAES");

  testsupport::WriteFile(dir_.File("top-down.bmp"), [&] {
    std::string bytes = testsupport::ReadFile(bmp);
    // The height follows the 14-byte file header, the 4-byte header size and the 4-byte width, so
    // it lies at 22 to 25, low byte first: FD FF FF FF is -3. A negative height marks rows stored
    // from the top down.
    bytes[25] = '\xFF', bytes[24] = '\xFF', bytes[23] = '\xFF', bytes[22] = '\xFD';  // height -3
    return bytes;
  }());
  EXPECT_EQ(Cli("seal write" + Key(false) + " --bmp " + ShellQuote(dir_.File("top-down.bmp"))).out,
            "keysign seal: QJ_WritePic failed: -3 (not an uncompressed bottom-up 24-bit BMP)\n");
  // The PIN file serves as a file that is no picture; here the tool's own message comes, without
  // the QJ_WritePic code of the case above.
  EXPECT_EQ(Cli("seal write" + Key(false) + " --bmp " + ShellQuote(dir_.File("pin"))).out,
            "keysign seal: " + dir_.File("pin") + " is no BMP file\n");
  EXPECT_EQ(Cli("seal write --bmp " + ShellQuote(bmp)).exitCode, 2);
}

TEST_F(CliQj, NamesTypedAtTheTerminalReachTheKeyInGbk) {
  // Two bytes for each character in GBK, three in UTF-8, so a name passed on unconverted would not
  // match the application on the token.
  const std::string gbkApp = "\xd3\xa1\xd5\xc2", utf8App = "\xe5\x8d\xb0\xe7\xab\xa0";  // the same two characters
  token_.Open();
  HAPPLICATION app = nullptr;
  // The application gets 5 tries for the administrator PIN and 3 for the user PIN.
  ASSERT_EQ(token_.extra.SKF_CreateApplication(token_.dev, SkfText(gbkApp), SkfText(testsupport::kAdminPin), 5,
                                               SkfText(testsupport::kUserPin), 3, SECURE_ANYONE_ACCOUNT, &app),
            SAR_OK);
  ULONG retries = 0;
  HCONTAINER con = nullptr;
  // Creating a container needs the user's rights, so the PIN comes first.
  ASSERT_EQ(token_.fn().SKF_VerifyPIN(app, USER_TYPE, SkfText(testsupport::kUserPin), &retries), SAR_OK);
  ASSERT_EQ(token_.extra.SKF_CreateContainer(app, SkfText(testsupport::kContainer), &con), SAR_OK);
  token_.fn().SKF_CloseContainer(con);
  token_.fn().SKF_CloseApplication(app);
  // The handles and the token are closed before the tool opens the token in a process of its own.
  token_.Close();
  const std::string bmp = dir_.File("p.bmp");
  const auto file = testsupport::Bmp24File(2, 2);
  testsupport::WriteFile(bmp, std::string(file.begin(), file.end()));
  const auto written = Cli(std::string("seal write --dev ") + testsupport::kDevice + " --app " + utf8App +
                           " --bmp " + ShellQuote(bmp));
  EXPECT_EQ(written.exitCode, 0) << written.out;
  // The part before the colon must show the name in UTF-8 again, as it was typed.
  EXPECT_EQ(written.out.substr(0, written.out.find(':')), std::string(testsupport::kDevice) + "/" + utf8App);
  const auto pin = Cli(std::string("qj verify-pin --dev ") + testsupport::kDevice + " --app " + utf8App +
                       " --con " + testsupport::kContainer + Pin("pin"));
  EXPECT_EQ(pin.out, "PIN: accepted\n");
}

TEST_F(CliQj, EverySubcommandAnswersHelp) {
  for (const char* args : {"qj --help", "qj verify-pin --help", "qj change-pin --help", "qj hash --help",
                           "qj sign --help", "seal write --help", "seal draw --help"}) {
    const auto r = Cli(args);
    EXPECT_EQ(r.exitCode, 0) << args;
    // Either synopsis will do, since the loop covers both commands.
    const bool usage = r.out.find("keysign qj sign") != std::string::npos ||
                       r.out.find("keysign seal write") != std::string::npos;
    EXPECT_TRUE(usage) << args << "\n" << r.out;
  }
  EXPECT_EQ(Cli("qj").exitCode, 2);
  EXPECT_EQ(Cli("qj unlock --dev x --con y").exitCode, 2);
}

}  // namespace
