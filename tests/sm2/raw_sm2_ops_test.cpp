// SM2Encrypt and SM2Decrypt on the session over the demo token: cipher
// blobs that `openssl pkeyutl` opens (as the blob's DER GM_SM2Cipher) and
// makes, the PIN steps and their codes, and refusals that reach no key
// library.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "frame/error_codes.h"
#include "frame/export_args.h"
#include "frame/last_error.h"
#include "keys/device_table.h"
#include "keys/skf_session.h"
#include "keysign.h"
#include "platform/ui/scripted.h"
#include "platform/win32/module_state.h"
#include "resources/resource.h"
#include "sm2/gm/gm_cipher.h"
#include "support/demo_token_test.h"
#include "support/sm2_keys.h"
#include "support/softskf.h"

namespace {

using platform::ui::testing::ScriptedDialogs;
using testsupport::Bytes;
using testsupport::kDemoPin;
using testsupport::ShellQuote;

std::string B64(const std::vector<uint8_t>& bytes) { return frame::ToBase64(bytes.data(), bytes.size()); }
std::string B64(const std::string& bytes) { return frame::ToBase64(bytes.data(), bytes.size()); }

std::vector<uint8_t> Unb64(const std::string& text) { return frame::FromBase64(text.c_str()); }

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

std::string RandomText(size_t n) { return Text(testsupport::RandomBytes(n)); }

ULONG CipherLenOf(const std::vector<uint8_t>& blob) {
  ULONG length = 0;
  std::memcpy(&length, blob.data() + 160, sizeof length);
  return length;
}

class RawSm2Test : public testsupport::DemoTokenTest {
 protected:
  void SetUp() override {
    DemoTokenTest::SetUp();
    const std::string pem = token_.home.File("demo-ca/user-enc.pem");
    ASSERT_EQ(testsupport::Run("openssl x509 -in " + ShellQuote(pem) + " -pubkey -noout > " +
                               ShellQuote(dir_.File("enc.pub.pem")) + " && openssl x509 -in " + ShellQuote(pem) +
                               " -outform DER -out " + ShellQuote(dir_.File("enc.der")))
                  .exitCode,
              0);
    const std::string der = testsupport::ReadFile(dir_.File("enc.der"));
    encCertB64_ = B64(der);
  }

  // openssl's SM2 encryption for the token's encryption key, as a blob text.
  std::string OpensslCipherText(const std::string& plain) {
    testsupport::WriteFile(dir_.File("plain"), plain);
    auto r = testsupport::Run("openssl pkeyutl -encrypt -pubin -inkey " + ShellQuote(dir_.File("enc.pub.pem")) +
                              " -in " + ShellQuote(dir_.File("plain")));
    EXPECT_EQ(r.exitCode, 0);
    return B64(testsupport::CipherBlob(Bytes(r.out.begin(), r.out.end())));
  }
  void OpenSession() {
    unsetenv("SOFTSKF_FAULT");
    ASSERT_EQ(SM2SignInit("", &rec_), 0);
    ASSERT_TRUE(g_skfSession.container);
  }

  std::string encCertB64_;
};

TEST_F(RawSm2Test, EncryptGivesBlobsThatOpensslDecrypts) {
  ASSERT_EQ(SM2EncryptInit(), 0);
  const testsupport::Sm2TestKey recipient;
  testsupport::WriteFile(dir_.File("key.pem"), recipient.PrivateKeyPem());
  for (size_t n : {1u, 16u, 92u}) {
    SCOPED_TRACE(n);
    const std::string plain = RandomText(n);
    g_lastError = -1;  // success leaves the code as it stood
    CString out("old");
    SM2Encrypt(B64(plain).c_str(), B64(recipient.CertDer()).c_str(), out);
    EXPECT_EQ(g_lastError, -1);
    ASSERT_EQ(out.str().size(), 344u);
    const std::vector<uint8_t> blob = Unb64(out.str());
    ASSERT_EQ(blob.size(), 256u);
    EXPECT_EQ(CipherLenOf(blob), n);
    EXPECT_EQ(std::vector<uint8_t>(blob.begin() + 164 + n, blob.end()), std::vector<uint8_t>(92 - n, 0));

    std::vector<BYTE> der;
    ASSERT_EQ(EncodeGMSM2Cipher(blob.data(), der), 0);
    testsupport::WriteFile(dir_.File("cipher"), std::string(der.begin(), der.end()));
    auto r = testsupport::Run("openssl pkeyutl -decrypt -inkey " + ShellQuote(dir_.File("key.pem")) + " -in " +
                              ShellQuote(dir_.File("cipher")));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, plain);
  }
}

TEST_F(RawSm2Test, EncryptRefusals) {
  const std::string cert = B64(testsupport::Sm2TestKey().CertDer());
  struct Case {
    const char* name;
    bool session;
    size_t dataBytes;
    std::string cert;
    int code;
  } cases[] = {
      {"NoSession", false, 16, cert, err::kEnvelope},
      {"NotACertificate", true, 16, "AAAA", err::kFromBase64},
      {"PastTheBlob", true, 93, cert, err::kParam},
      {"NoData", true, 0, cert, err::kEnvelope},  // the key refuses it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SM2EncryptFinal();
    if (c.session) {
      ASSERT_EQ(SM2EncryptInit(), 0);
    }
    g_lastError = 0;
    CString out("unchanged");
    SM2Encrypt(B64(RandomText(c.dataBytes)).c_str(), c.cert.c_str(), out);
    EXPECT_EQ(g_lastError, c.code);
    EXPECT_EQ(out.str(), "unchanged");
  }
  // Data past the blob never reaches the key: the failure set for the first
  // encryption on the key hits the next call instead.
  setenv("SOFTSKF_FAULT", "SKF_ExtECCEncrypt:1", 1);
  CString out;
  SM2Encrypt(B64(RandomText(93)).c_str(), cert.c_str(), out);
  EXPECT_EQ(g_lastError, err::kParam);
  SM2Encrypt(B64(RandomText(16)).c_str(), cert.c_str(), out);
  EXPECT_EQ(g_lastError, err::kEnvelope);
  EXPECT_TRUE(out.IsEmpty());
}

TEST_F(RawSm2Test, DecryptOpensOpensslCipherAfterThePinDialog) {
  OpenSession();
  for (size_t n : {1u, 50u, 92u}) {
    SCOPED_TRACE(n);
    const std::string plain = RandomText(n);
    std::string cipher = OpensslCipherText(plain);
    if (n == 50) cipher = B64(Text(Unb64(cipher)).substr(0, 164 + n));  // the blob's own length is enough
    ScriptedDialogs dialogs;
    dialogs.Next(IDD_INPUT_PIN).Type(IDC_PIN, kDemoPin).Click(IDOK);
    g_lastError = -1;
    CString out("old");
    SM2Decrypt(cipher.c_str(), out);
    EXPECT_EQ(g_lastError, -1);
    EXPECT_EQ(Text(Unb64(out.str())), plain);
    // Asked on every call, the PIN verified on the session before.
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].result, IDOK);
  }
}

TEST_F(RawSm2Test, EncryptAndDecryptOnTheSessionRoundTrip) {
  OpenSession();
  const std::string plain = RandomText(92);
  CString cipher;
  SM2Encrypt(B64(plain).c_str(), encCertB64_.c_str(), cipher);
  ASSERT_EQ(cipher.str().size(), 344u);
  ScriptedDialogs dialogs;
  dialogs.Next(IDD_INPUT_PIN).Type(IDC_PIN, kDemoPin).Click(IDOK);
  CString out;
  SM2Decrypt(cipher.str().c_str(), out);
  EXPECT_EQ(Text(Unb64(out.str())), plain);
}

TEST_F(RawSm2Test, DecryptPinStepsAndTheirCodes) {
  enum Answer { kPin, kWrong, kCancel };
  struct Case {
    const char* name;
    const char* fault;  // SOFTSKF_FAULT for the decryption
    std::vector<Answer> answers;
    int code;  // 0: decrypted
  } cases[] = {
      {"Cancelled", "", {kCancel}, err::kBufferLength},
      {"Rejected", "", {kWrong}, err::kBufferLength},
      {"LengthRetried", "PrvKeyDecrypt:1", {kPin, kPin}, 0},
      {"LengthRetryDeclined", "PrvKeyDecrypt:1", {kPin, kCancel}, err::kBufferLength},
      {"DecryptRetried", "PrvKeyDecrypt:2", {kPin, kPin}, 0},
      {"DecryptRetryRejected", "PrvKeyDecrypt:2", {kPin, kWrong}, err::kOpenEnvelope},
  };
  const std::string plain = "raw SM2 plain text";
  const std::string cipher = OpensslCipherText(plain);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OpenSession();
    setenv("SOFTSKF_FAULT", c.fault, 1);
    ScriptedDialogs dialogs;
    for (Answer a : c.answers) {
      auto& script = dialogs.Next(IDD_INPUT_PIN);
      if (a == kCancel) script.Click(IDCANCEL);
      if (a != kCancel) script.Type(IDC_PIN, a == kPin ? kDemoPin : "00000000").Click(IDOK);
    }
    g_lastError = 0;
    CString out("unchanged");
    SM2Decrypt(cipher.c_str(), out);
    EXPECT_EQ(g_lastError, c.code);
    EXPECT_EQ(dialogs.Shown().size(), c.answers.size());
    // A PIN step that fails closes the session.
    EXPECT_EQ(g_skfSession.loaded(), c.code == 0);
    EXPECT_EQ(out.str(), c.code == 0 ? B64(plain) : "unchanged");
    SM2DecryptFinal();
  }
}

TEST_F(RawSm2Test, DecryptRefusesWithoutShowingTheDialog) {
  const std::string cipher = OpensslCipherText("abc");
  const std::vector<uint8_t> blob = Unb64(cipher);
  struct Case {
    const char* name;
    bool session;
    std::string cipher;
    int code;
  } cases[] = {
      {"NoSession", false, cipher, err::kOpenEnvelope},
      {"ShorterThanTheHeader", true, B64(Text(blob).substr(0, 163)), err::kParam},
      {"ShorterThanItsCipherLen", true, B64(Text(blob).substr(0, 164 + 2)), err::kParam},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SM2DecryptFinal();
    if (c.session) OpenSession();
    ScriptedDialogs dialogs;
    g_lastError = 0;
    CString out("unchanged");
    SM2Decrypt(c.cipher.c_str(), out);
    EXPECT_EQ(g_lastError, c.code);
    EXPECT_EQ(out.str(), "unchanged");
    EXPECT_TRUE(dialogs.Shown().empty());
  }
}

TEST_F(RawSm2Test, DecryptTakesTheFunctionNameTheSessionOpenedWith) {
  OpenSession();
  // A later lookup made another library's function the current one.
  g_prvKeyDecryptName = "NoSuchExport";
  ScriptedDialogs dialogs;
  dialogs.Next(IDD_INPUT_PIN).Type(IDC_PIN, kDemoPin).Click(IDOK);
  CString out;
  SM2Decrypt(OpensslCipherText("abc").c_str(), out);
  EXPECT_EQ(Text(Unb64(out.str())), "abc");
  SM2DecryptFinal();

  // A table whose row names a function the library lacks.
  const std::string table = token_.home.File("devices.json");
  const std::string text = testsupport::ReadFile(table);
  std::string renamed = text;
  renamed.replace(renamed.find("\"PrvKeyDecrypt\""), 15, "\"NoSuchExport\"");
  testsupport::WriteFile(table, renamed);
  g_deviceTable.clear();
  OpenSession();
  g_lastError = 0;
  CString unchanged("unchanged");
  SM2Decrypt(OpensslCipherText("abc").c_str(), unchanged);
  EXPECT_EQ(g_lastError, err::kNoPrvKeyDecrypt);
  EXPECT_EQ(unchanged.str(), "unchanged");
  EXPECT_EQ(dialogs.Shown().size(), 1u);  // none for this call
  SM2DecryptFinal();
  testsupport::WriteFile(table, text);
  g_deviceTable.clear();
}

TEST_F(RawSm2Test, OnlyTheSm2FormsSwitchTheModuleState) {
  OpenSession();
  CString out;
  struct Case {
    const char* name;
    std::function<void()> call;
    bool switches;
  } cases[] = {
      {"SM2Encrypt", [&] { SM2Encrypt("", "", out); }, true},
      {"SM2Decrypt", [&] { SM2Decrypt("", out); }, true},
      {"DESCbcEncrypt", [&] { DESCbcEncrypt("", "", out); }, false},
      {"DESCbcDecrypt", [&] { DESCbcDecrypt("", "", out); }, false},
      {"RSAEncrypt", [&] { RSAEncrypt("", "", out); }, false},
      // It shows the PIN dialog, whose template is the library's.
      {"RSADecrypt", [&] { RSADecrypt("", out); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const unsigned long before = platform::ModuleStateSwitchCount();
    c.call();
    EXPECT_EQ(platform::ModuleStateSwitchCount() > before, c.switches);
  }
}

}  // namespace
