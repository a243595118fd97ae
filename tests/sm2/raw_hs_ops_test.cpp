// DESCbcEncrypt, DESCbcDecrypt, RSAEncrypt and RSADecrypt over the stand-in
// HaiTai library, checked against `openssl enc` and `openssl pkeyutl`.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/error_codes.h"
#include "frame/export_args.h"
#include "frame/last_error.h"
#include "keys/abi/hs_api.h"
#include "keysign.h"
#include "platform/ui/scripted.h"
#include "platform/win32/module.h"
#include "platform/win32/module_state.h"
#include "resources/resource.h"
#include "support/process.h"
#include "support/sm2_keys.h"

namespace {

using platform::ui::testing::ScriptedDialogs;
using testsupport::ShellQuote;

constexpr char kPin[] = "123456";
constexpr char kReader[] = "Haitai HaiKey HID 0";

std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

std::string B64(const std::string& bytes) { return frame::ToBase64(bytes.data(), bytes.size()); }

std::string Unb64(const std::string& text) {
  const auto bytes = frame::FromBase64(text.c_str());
  return std::string(bytes.begin(), bytes.end());
}

std::string Random(size_t n) {
  const auto bytes = testsupport::RandomBytes(n);
  return std::string(bytes.begin(), bytes.end());
}

// The stand-in's own count of what is open in this process.
struct OpenCounts {
  int connections = -1, transactions = -1;
  bool operator==(const OpenCounts&) const = default;
};

OpenCounts HsOpenCounts() {
  platform::ModuleHandle library(LoadLibraryA("GEA20060.dll"));
  auto counts = platform::GetProc<int (*)(int*, int*)>(library.get(), "HSStandInOpenCounts");
  OpenCounts open;
  if (!counts || counts(&open.connections, &open.transactions) != hs::kOk) return OpenCounts{};
  return open;
}

class RawHsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_lastError = 0;
    ASSERT_EQ(testsupport::Run("openssl genrsa -out " + ShellQuote(File("key.pem")) + " 2048 2>/dev/null && " +
                               "openssl req -x509 -key " + ShellQuote(File("key.pem")) +
                               " -subj /CN=rsa-decrypt -days 3 -out " + ShellQuote(File("cert.pem")) +
                               " && openssl rsa -in " + ShellQuote(File("key.pem")) + " -pubout -out " +
                               ShellQuote(File("pub.pem")) + " 2>/dev/null")
                  .exitCode,
              0);
    Provision("0x20", 2);
  }
  void TearDown() override { EXPECT_EQ(HsOpenCounts(), (OpenCounts{0, 0})) << "connection or transaction left open"; }

  std::string File(const std::string& name) const { return work_.File(name); }
  void Hs(const std::string& args) {
    auto r = testsupport::Run(std::string(KEYSIGN_CLI) + " hs " + args + " 2>&1");
    ASSERT_EQ(r.exitCode, 0) << args << ": " << r.out;
  }
  // A fresh key in kReader: its state, a signing-only container "a-sign"
  // and the RSA key in "b-rsa" with the given flags; and a reader before it
  // without a key.
  void Provision(const std::string& state, int flags) {
    testsupport::Run("rm -rf " + ShellQuote(home_.File("hs")));
    Hs("init --reader 'A reader' --pin 111111 --state 0x10");
    Hs(std::string("init --reader '") + kReader + "' --pin " + kPin + " --retries 3 --state " + state);
    Hs(std::string("import --container a-sign --pin ") + kPin + " --flags 1 --sign-cert " + ShellQuote(File("cert.pem")));
    Hs(std::string("import --container b-rsa --pin ") + kPin + " --flags " + std::to_string(flags) + " --key " +
       ShellQuote(File("key.pem")) + " --sign-cert " + ShellQuote(File("cert.pem")));
  }
  // openssl's PKCS #1 v1.5 encryption of plain for the key.
  std::string OpensslEncrypt(const std::string& plain) {
    testsupport::WriteFile(File("plain"), plain);
    auto r = testsupport::Run("openssl pkeyutl -encrypt -pubin -inkey " + ShellQuote(File("pub.pem")) + " -in " +
                              ShellQuote(File("plain")));
    EXPECT_EQ(r.exitCode, 0);
    return r.out;
  }

  testsupport::TempDir home_, work_;
  testsupport::ScopedEnv homeEnv_{"KEYSIGN_HOME", home_.path()};
};

// ---- DES-CBC

std::string OpensslDes(const std::string& key8, const std::string& data, bool encrypt) {
  testsupport::TempDir dir;
  testsupport::WriteFile(dir.File("in"), data);
  auto r = testsupport::Run("openssl enc -des-cbc " + std::string(encrypt ? "-e" : "-d") + " -K " + Hex(key8) +
                            " -iv 0000000000000000 -nopad -provider legacy -provider default -in " +
                            ShellQuote(dir.File("in")));
  EXPECT_EQ(r.exitCode, 0);
  return r.out;
}

TEST_F(RawHsTest, DesCbcAgreesWithOpensslBothWays) {
  struct Case {
    size_t keyBytes, dataBytes;
  } cases[] = {{8, 8}, {8, 16}, {8, 4096}, {24, 64}};  // a longer key: its first 8 bytes count
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.keyBytes) + " " + std::to_string(c.dataBytes));
    const std::string key = Random(c.keyBytes), data = Random(c.dataBytes);
    g_lastError = -1;  // success leaves the code as it stood
    CString cipher("old");
    DESCbcEncrypt(B64(key).c_str(), B64(data).c_str(), cipher);
    EXPECT_EQ(Unb64(cipher.str()), OpensslDes(key.substr(0, 8), data, true));
    const std::string theirs = OpensslDes(key.substr(0, 8), data, false);
    CString plain("old");
    DESCbcDecrypt(B64(key).c_str(), B64(data).c_str(), plain);
    EXPECT_EQ(Unb64(plain.str()), theirs);
    EXPECT_EQ(g_lastError, -1);
  }
}

TEST_F(RawHsTest, DesCbcRefusesShortKeysAndPartialBlocks) {
  struct Case {
    const char* name;
    size_t keyBytes, dataBytes;
    int code;
  } cases[] = {
      {"NoKey", 0, 8, err::kParam},
      {"SevenByteKey", 7, 8, err::kParam},
      // The library refuses what is not whole blocks, in both directions.
      {"SevenBytes", 8, 7, err::kEncrypt},
      {"NineBytes", 8, 9, err::kEncrypt},
  };
  for (const auto& c : cases) {
    for (auto run : {DESCbcEncrypt, DESCbcDecrypt}) {
      SCOPED_TRACE(c.name);
      g_lastError = 0;
      CString out("unchanged");
      run(B64(Random(c.keyBytes)).c_str(), B64(Random(c.dataBytes)).c_str(), out);
      EXPECT_EQ(g_lastError, c.code);
      EXPECT_EQ(out.str(), "unchanged");
    }
  }
}

// ---- RSAEncrypt

// The 516-byte record of a key from `openssl rsa` text: bit length (32-bit
// little-endian), then modulus and exponent right-aligned in 256 bytes each.
std::string RecordOf(const std::string& keyPem) {
  auto modulus = testsupport::Run("openssl rsa -in " + ShellQuote(keyPem) + " -noout -modulus");
  auto text = testsupport::Run("openssl rsa -in " + ShellQuote(keyPem) + " -noout -text");
  EXPECT_EQ(modulus.exitCode, 0);
  std::string hex = modulus.out.substr(modulus.out.find('=') + 1);
  hex.erase(hex.find_last_not_of('\n') + 1);
  std::string n;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) n += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
  const size_t at = text.out.find("publicExponent: ");
  EXPECT_NE(at, std::string::npos);
  unsigned long e = std::stoul(text.out.substr(at + 16));
  const unsigned bits = static_cast<unsigned>(n.size() * 8);
  std::string record(516, '\0');
  for (int i = 0; i < 4; ++i) record[i] = static_cast<char>(bits >> (8 * i));
  record.replace(4 + 256 - n.size(), n.size(), n);
  for (int i = 0; e; ++i, e >>= 8) record[4 + 256 + 255 - i] = static_cast<char>(e & 0xFF);
  return record;
}

TEST_F(RawHsTest, RsaEncryptGivesWhatOpensslDecrypts) {
  ASSERT_EQ(testsupport::Run("openssl genrsa -out " + ShellQuote(File("k1024.pem")) + " 1024 2>/dev/null").exitCode, 0);
  struct Case {
    std::string key;
    size_t dataBytes;
  } cases[] = {{File("k1024.pem"), 1}, {File("k1024.pem"), 117}, {File("key.pem"), 0}, {File("key.pem"), 245}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + " " + std::to_string(c.dataBytes));
    const std::string data = Random(c.dataBytes);
    g_lastError = -1;
    CString out;
    RSAEncrypt(B64(data).c_str(), B64(RecordOf(c.key)).c_str(), out);
    EXPECT_EQ(g_lastError, -1);
    testsupport::WriteFile(File("cipher"), Unb64(out.str()));
    auto r = testsupport::Run("openssl pkeyutl -decrypt -inkey " + ShellQuote(c.key) + " -in " +
                              ShellQuote(File("cipher")));
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, data);
  }
}

TEST_F(RawHsTest, TheKeyPrintsTheRecordThatOpensslTextGives) {
  auto r = testsupport::Run(std::string(KEYSIGN_CLI) + " hs import --container b-rsa --pin " + kPin + " --key " +
                            ShellQuote(File("key.pem")));
  ASSERT_EQ(r.exitCode, 0);
  const std::string marker = "public key record: ";
  const size_t at = r.out.find(marker);
  ASSERT_NE(at, std::string::npos);
  EXPECT_EQ(r.out.substr(at + marker.size(), r.out.find('\n', at) - at - marker.size()), B64(RecordOf(File("key.pem"))));
}

TEST_F(RawHsTest, RsaEncryptRefusals) {
  const std::string record = RecordOf(File("key.pem"));
  struct Case {
    const char* name;
    std::string record;
    size_t dataBytes;
    int code;
  } cases[] = {
      {"RecordPastItsSize", record + std::string(1, '\0'), 16, err::kParam},
      {"NoRecord", "", 16, err::kAsymEncrypt},
      {"DataPastTheModulus", record, 246, err::kAsymEncrypt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_lastError = 0;
    CString out("unchanged");
    RSAEncrypt(B64(Random(c.dataBytes)).c_str(), B64(c.record).c_str(), out);
    EXPECT_EQ(g_lastError, c.code);
    EXPECT_EQ(out.str(), "unchanged");
  }
}

// ---- RSADecrypt

TEST_F(RawHsTest, RsaDecryptOpensOpensslCipherAfterThePinDialog) {
  for (size_t n : {1u, 245u}) {
    SCOPED_TRACE(n);
    const std::string plain = Random(n);
    ScriptedDialogs dialogs;
    dialogs.Next(IDD_INPUT_PIN).Type(IDC_PIN, kPin).Click(IDOK);
    // The export finds the dialog's template on its own.
    ASSERT_FALSE(platform::LibraryModuleStateActive());
    g_lastError = -1;
    CString out("old");
    RSADecrypt(B64(OpensslEncrypt(plain)).c_str(), out);
    EXPECT_EQ(g_lastError, -1);
    EXPECT_EQ(Unb64(out.str()), plain);
    ASSERT_EQ(dialogs.Shown().size(), 1u);  // asked on every call
    EXPECT_EQ(dialogs.Shown()[0].result, IDOK);
    EXPECT_EQ(HsOpenCounts(), (OpenCounts{0, 0}));
  }
}

TEST_F(RawHsTest, RsaDecryptFailuresCloseWhatTheyOpened) {
  enum class Pin { kNone, kRight, kWrong, kCancel };
  struct Case {
    const char* name;
    std::string state;
    int flags;
    bool noKeys;
    bool tamper;
    Pin pin;
    int code;
  } cases[] = {
      {"NoReaders", "0x20", 2, true, false, Pin::kNone, err::kConnectDevice},
      // Without a present key the connection is tried with the empty name.
      {"NoKeyPresent", "0x10", 2, false, false, Pin::kNone, err::kConnectDevice},
      {"NoDecryptingContainer", "0x20", 1, false, false, Pin::kNone, err::kCertNotFound},
      {"PinCancelled", "0x20", 2, false, false, Pin::kCancel, err::kVerifyPin},
      {"PinRejected", "0x20", 2, false, false, Pin::kWrong, err::kVerifyPin},
      {"CipherRefused", "0x20", 2, false, true, Pin::kRight, err::kAsymDecrypt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Provision(c.state, c.flags);
    if (c.noKeys) testsupport::Run("rm -rf " + ShellQuote(home_.File("hs")));
    std::string cipher = OpensslEncrypt("secret");
    if (c.tamper) cipher[100] ^= 1;
    ScriptedDialogs dialogs;
    if (c.pin == Pin::kCancel) dialogs.Next(IDD_INPUT_PIN).Click(IDCANCEL);
    if (c.pin == Pin::kWrong) dialogs.Next(IDD_INPUT_PIN).Type(IDC_PIN, "654321").Click(IDOK);
    if (c.pin == Pin::kRight) dialogs.Next(IDD_INPUT_PIN).Type(IDC_PIN, kPin).Click(IDOK);
    g_lastError = 0;
    CString out("unchanged");
    RSADecrypt(B64(cipher).c_str(), out);
    EXPECT_EQ(g_lastError, c.code);
    EXPECT_EQ(out.str(), "unchanged");
    EXPECT_EQ(dialogs.Shown().size(), c.pin == Pin::kNone ? 0u : 1u);
    EXPECT_EQ(HsOpenCounts(), (OpenCounts{0, 0}));
  }
}

}  // namespace
