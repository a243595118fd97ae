// keysign raw des|rsa|sm2 as a user runs them, checked with openssl.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/export_args.h"
#include "support/process.h"
#include "support/softskf.h"

using testsupport::ShellQuote;

namespace {

// Each test has a home directory of its own. Both keysign and openssl run inside it, so the
// commands can use bare file names, and what one program writes the other finds.
class RawCli : public ::testing::Test {
 protected:
  testsupport::ProcessResult Keysign(const std::string& args) {
    return testsupport::Run("cd " + ShellQuote(home_.path()) + " && KEYSIGN_HOME=" + ShellQuote(home_.path()) + " " +
                            KEYSIGN_CLI + " " + args + " 2>&1");
  }
  // The Base64 line a successful command prints.
  std::string Line(const std::string& args) {
    // A failure is recorded but does not stop the test; the first line of the error text is then
    // returned in place of the Base64.
    auto r = Keysign(args);
    EXPECT_EQ(r.exitCode, 0) << args << ": " << r.out;
    return r.out.substr(0, r.out.find('\n'));
  }
  std::string File(const std::string& name) const { return home_.File(name); }
  std::string Openssl(const std::string& args) {
    // Standard error is not merged here, as the output may be binary and is compared byte by byte.
    auto r = testsupport::Run("cd " + ShellQuote(home_.path()) + " && openssl " + args);
    EXPECT_EQ(r.exitCode, 0) << args;
    return r.out;
  }
  static std::string B64(const std::string& bytes) { return frame::ToBase64(bytes.data(), bytes.size()); }
  static std::string Unb64(const std::string& text) {
    const auto bytes = frame::FromBase64(text.c_str());
    // Built from a range and not from a C string, so that NUL bytes in a cipher text survive.
    return std::string(bytes.begin(), bytes.end());
  }

  testsupport::TempDir home_;
};

TEST_F(RawCli, DesBothWaysAgreeWithOpenssl) {
  // Sixteen bytes are two whole DES blocks, which -nopad requires.
  const std::string key = "\x13\x34\x57\x79\x9b\xbc\xdf\xf1", data = "sixteen bytes!!!";
  testsupport::WriteFile(File("data"), data);
  // OpenSSL 3 keeps single DES in its legacy provider; once a provider is named, the default one
  // is no longer loaded by itself and must be named too.
  const std::string theirs = Openssl("enc -des-cbc -K 133457799bbcdff1 -iv 0000000000000000 -nopad "
                                     "-provider legacy -provider default -in data");
  const std::string cipher = Line("raw des enc --key " + B64(key) + " --data " + B64(data));
  EXPECT_EQ(Unb64(cipher), theirs);
  EXPECT_EQ(Unb64(Line("raw des dec --key " + B64(key) + " --data " + cipher)), data);
}

TEST_F(RawCli, RsaWithTheRecordTheKeyPrintsAndThePinOfAFile) {
  Openssl("genrsa -out key.pem 2048 2>/dev/null");
  Openssl("req -x509 -key key.pem -subj /CN=raw -days 3 -out cert.pem");
  Openssl("rsa -in key.pem -pubout -out pub.pem 2>/dev/null");
  ASSERT_EQ(Keysign("hs init --pin 123456").exitCode, 0);
  auto imported = Keysign("hs import --container c1 --pin 123456 --flags 2 --key key.pem --sign-cert cert.pem");
  ASSERT_EQ(imported.exitCode, 0) << imported.out;
  const size_t at = imported.out.find("public key record: ");
  ASSERT_NE(at, std::string::npos);
  // 19 is the length of "public key record: "; the record runs from there to the end of the line.
  const std::string record = imported.out.substr(at + 19, imported.out.find('\n', at) - at - 19);

  const std::string plain = "raw RSA with the key's record";
  // RSA encryption padding is random, so two cipher texts of the same text differ and cannot be
  // compared. Each direction is checked by letting the other program decrypt: here openssl with
  // the private key, below keysign with the imported one.
  testsupport::WriteFile(File("cipher"), Unb64(Line("raw rsa enc --key-record " + record + " --data " + B64(plain))));
  EXPECT_EQ(Openssl("pkeyutl -decrypt -inkey key.pem -in cipher"), plain);

  testsupport::WriteFile(File("plain"), plain);
  const std::string theirs = B64(Openssl("pkeyutl -encrypt -pubin -inkey pub.pem -in plain"));
  testsupport::WriteFile(File("pin"), "123456\n");
  EXPECT_EQ(Unb64(Line("raw rsa dec --pin-file pin --data " + theirs)), plain);
  testsupport::WriteFile(File("wrong"), "654321\n");
  // The same cipher text with another PIN must fail, which shows that the PIN file is really used.
  auto rejected = Keysign("raw rsa dec --pin-file wrong --data " + theirs);
  EXPECT_EQ(rejected.exitCode, 1);
  EXPECT_NE(rejected.out.find("-10101049"), std::string::npos) << rejected.out;
}

TEST_F(RawCli, Sm2ToTheDemoCertificateAndBackOnTheKey) {
  // Sets up the token and the demo-ca folder in this test's home; the commands below need both.
  ASSERT_EQ(Keysign("demo-setup --user-pin 11223344").exitCode, 0);
  testsupport::WriteFile(File("pin"), "11223344\n");
  const std::string plain = "raw SM2 on the demo token";
  const std::string cipher = Line("raw sm2 enc --to demo-ca/user-enc.pem --data " + B64(plain));
  // 344 Base64 characters stand for 256 to 258 bytes, although the plain text has just 25.
  EXPECT_EQ(cipher.size(), 344u);
  EXPECT_EQ(Unb64(Line("raw sm2 dec --dn 'keysign demo user' --pin-file pin --data " + cipher)), plain);

  // A cipher text that openssl made for the certificate's key.
  Openssl("x509 -in demo-ca/user-enc.pem -pubkey -noout -out enc.pub.pem");
  testsupport::WriteFile(File("plain"), plain);
  const std::string der = Openssl("pkeyutl -encrypt -pubin -inkey enc.pub.pem -in plain");
  // OpenSSL writes an SM2 cipher text as a DER structure, while raw sm2 dec takes the blob form,
  // so it is converted first.
  const std::vector<uint8_t> bytes = testsupport::CipherBlob(testsupport::Bytes(der.begin(), der.end()));
  const std::string blob = B64(std::string(bytes.begin(), bytes.end()));
  EXPECT_EQ(Unb64(Line("raw sm2 dec --dn 'keysign demo user' --pin-file pin --data " + blob)), plain);

  // A text of 93 bytes is well-formed input that the library turns down, hence 1 and not the usage
  // code 2.
  auto tooLong = Keysign("raw sm2 enc --to demo-ca/user-enc.pem --data " + B64(std::string(93, 'x')));
  EXPECT_EQ(tooLong.exitCode, 1);
  EXPECT_NE(tooLong.out.find("-10101001"), std::string::npos) << tooLong.out;
}

TEST_F(RawCli, UsageErrors) {
  // The calls lack a needed word or option, name an unknown action or cipher, or carry one word
  // too many. No file x exists in the home, yet the call with "extra" must give 2: the arguments
  // are judged before the certificate is read.
  for (const char* args : {"raw", "raw des", "raw des enc --data AAAA", "raw des frob --key AA --data AA",
                           "raw rsa enc --data AAAA", "raw rsa dec --data AA --key-record AA",
                           "raw sm2 enc --data AAAA", "raw sm2 dec --data AAAA", "raw sm2 enc --to x --data AA extra",
                           "raw aes enc --data AA"}) {
    EXPECT_EQ(Keysign(args).exitCode, 2) << args;
  }
}

}  // namespace
