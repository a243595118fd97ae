// QJ_VerifyPin, QJ_ChangePin, QJ_Signbyhash and QJ_Hash on the software
// token, each call a session of its own on the key it names.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "frame/export_args.h"
#include "keysign.h"
#include "support/named_key_test.h"
#include "support/process.h"
#include "support/softskf.h"
#include "support/sm2_keys.h"

namespace {

using testsupport::Bytes;
using testsupport::ShellQuote;
using testsupport::ToHex;

constexpr const char* kLibrary = testsupport::kTokenLibrary;
const char* const kDev = testsupport::kDevice;
const char* const kApp = testsupport::kApplication;
const char* const kCon = testsupport::kContainer;
const char* const kPin = testsupport::kUserPin;

class KeyService : public testsupport::NamedKeyTest {
 protected:
  int Verify(const char* pin) {
    return QJ_VerifyPin(kLibrary, testsupport::kDevice, testsupport::kApplication, testsupport::kContainer, pin);
  }
  std::string PublicKeyFile() {
    const std::string file = dir_.File("pub.pem");
    testsupport::WriteFile(file, testsupport::PublicPem(testsupport::Sm2Public(token_.signPub).get()));
    return file;
  }
};

struct PinCase {
  const char* name;
  const char *library, *device, *application, *container, *pin;
  int expected;
};

void PrintTo(const PinCase& c, std::ostream* os) { *os << c.name; }

class KeyServicePins : public KeyService, public ::testing::WithParamInterface<PinCase> {};

TEST_P(KeyServicePins, VerifyAndChangeAnswerAlike) {
  const PinCase& c = GetParam();
  EXPECT_EQ(QJ_VerifyPin(c.library, c.device, c.application, c.container, c.pin), c.expected);
  // A wrong old PIN costs a try of its own; the right one changes nothing.
  const int changed = QJ_ChangePin(c.library, c.device, c.application, c.container, c.pin, kPin);
  EXPECT_EQ(changed, c.expected > 0 ? c.expected - 1 : c.expected);
  if (c.expected != 0) {
    EXPECT_EQ(Verify(testsupport::kUserPin), 0);  // nothing locked, the PIN as it was
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, KeyServicePins,
    ::testing::Values(PinCase{"right", kLibrary, kDev, kApp, kCon, kPin, 0},
                      PinCase{"wrong", kLibrary, kDev, kApp, kCon, "00000000", 2},
                      PinCase{"nullPin", kLibrary, kDev, kApp, kCon, nullptr, 2},
                      PinCase{"noSuchLibrary", "NoSuchSKF.dll", kDev, kApp, kCon, kPin, -1},
                      PinCase{"libraryByPath", "/tmp/SoftSKF.so", kDev, kApp, kCon, kPin, -1},
                      PinCase{"missingFunction", "TestSkfOneKey.dll", kDev, kApp, kCon, kPin, -1},
                      PinCase{"noSuchDevice", kLibrary, "NoKey", kApp, kCon, kPin, -1},
                      PinCase{"noSuchApplication", kLibrary, kDev, "NoApp", kCon, kPin, -1},
                      PinCase{"noSuchContainer", kLibrary, kDev, kApp, "NoContainer", kPin, -1},
                      PinCase{"nullLibrary", nullptr, kDev, kApp, kCon, kPin, -1},
                      PinCase{"nullDevice", kLibrary, nullptr, kApp, kCon, kPin, -1},
                      PinCase{"nullApplication", kLibrary, kDev, nullptr, kCon, kPin, -1},
                      PinCase{"nullContainer", kLibrary, kDev, kApp, nullptr, kPin, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(KeyService, ALockedPinGivesMinusOneAndChangedPinsTakeOver) {
  EXPECT_EQ(QJ_ChangePin(kLibrary, kDev, kApp, kCon, kPin, "87654321"), 0);
  EXPECT_EQ(Verify(kPin), 2);
  EXPECT_EQ(Verify("87654321"), 0);
  EXPECT_EQ(Verify(kPin), 2);
  EXPECT_EQ(Verify(kPin), 1);
  EXPECT_EQ(Verify(kPin), -1);  // locked by this try: no count left to report
  EXPECT_EQ(Verify("87654321"), -1);
  EXPECT_EQ(QJ_ChangePin(kLibrary, kDev, kApp, kCon, "87654321", kPin), -1);
}

TEST_F(KeyService, SignatureOfAGivenDigestVerifiesWithOpenssl) {
  const Bytes digest = testsupport::RandomBytes(32);
  const std::string digestB64 = frame::ToBase64(digest.data(), digest.size());
  char out[173];
  ASSERT_EQ(QJ_Signbyhash(kLibrary, kDev, kApp, kCon, kPin, digestB64.c_str(), out), 0);
  ASSERT_EQ(std::strlen(out), 172u);
  const Bytes der = testsupport::SignatureDerOfBase64(out);
  ASSERT_FALSE(der.empty());
  testsupport::WriteFile(dir_.File("sig"), std::string(der.begin(), der.end()));
  testsupport::WriteFile(dir_.File("digest"), std::string(digest.begin(), digest.end()));
  const std::string verify = "openssl pkeyutl -verify -pubin -inkey " + ShellQuote(PublicKeyFile()) + " -in " +
                             ShellQuote(dir_.File("digest")) + " -sigfile " + ShellQuote(dir_.File("sig"));
  EXPECT_EQ(testsupport::Run(verify).exitCode, 0);
  testsupport::WriteFile(dir_.File("digest"), std::string(32, 'x'));
  EXPECT_NE(testsupport::Run(verify).exitCode, 0);
}

TEST_F(KeyService, SigningRefusalsLeaveTheOutputAlone) {
  const std::string digestB64 = frame::ToBase64(std::string(32, 'd').data(), 32);
  const std::string shortB64 = frame::ToBase64("sixteen bytes!!!", 16);
  const struct {
    const char *name, *container, *pin, *digest;
    int expected;
  } cases[] = {
      {"wrongPin", kCon, "00000000", digestB64.c_str(), -2},
      {"digestTheKeyRefuses", kCon, kPin, shortB64.c_str(), -3},
      {"emptyDigest", kCon, kPin, "", -1},
      {"nullDigest", kCon, kPin, nullptr, -1},
      {"noSuchContainer", "NoContainer", kPin, digestB64.c_str(), -1},
  };
  for (const auto& c : cases) {
    char out[173];
    std::memset(out, 'Z', sizeof out);
    EXPECT_EQ(QJ_Signbyhash(kLibrary, kDev, kApp, c.container, c.pin, c.digest, out), c.expected) << c.name;
    EXPECT_EQ(std::string(out, sizeof out), std::string(sizeof out, 'Z')) << c.name;
  }
  EXPECT_EQ(QJ_Signbyhash(kLibrary, kDev, kApp, kCon, kPin, digestB64.c_str(), nullptr), -1);
  EXPECT_EQ(Verify(kPin), 0);
}

TEST_F(KeyService, HashIsSm3OfZAndTheDataAsPythonComputesIt) {
  const std::string peer = std::string(KEYSIGN_SOURCE_DIR) + "/tests/sm2/sm3_z_peer.py";
  const std::string x = ToHex(token_.signPub.XCoordinate + 32, 32), y = ToHex(token_.signPub.YCoordinate + 32, 32);
  for (const std::string& data : {std::string(), std::string("abc"), std::string(3000, '\x81')}) {
    const std::string dataB64 = frame::ToBase64(data.data(), data.size());
    char out[45];
    ASSERT_EQ(QJ_Hash(kLibrary, kDev, kApp, kCon, dataB64.c_str(), out), 0) << data.size();
    ASSERT_EQ(std::strlen(out), 44u);
    char again[45];
    ASSERT_EQ(QJ_Hash(kLibrary, kDev, kApp, kCon, dataB64.c_str(), again), 0);
    EXPECT_STREQ(out, again);
    const auto r = testsupport::Run("python3 " + ShellQuote(peer) + " " + x + " " + y + " " +
                                    ShellQuote(ToHex(reinterpret_cast<const uint8_t*>(data.data()), data.size())));
    ASSERT_EQ(r.exitCode, 0);
    EXPECT_EQ(ToHex(frame::FromBase64(out)) + "\n", r.out) << data.size();
  }
}

TEST_F(KeyService, HashAndSignationTogetherVerifyOverTheMessage) {
  const std::string message = "signed through the named key";
  const std::string dataB64 = frame::ToBase64(message.data(), message.size());
  char digest[45], out[173];
  ASSERT_EQ(QJ_Hash(kLibrary, kDev, kApp, kCon, dataB64.c_str(), digest), 0);
  ASSERT_EQ(QJ_Signbyhash(kLibrary, kDev, kApp, kCon, kPin, digest, out), 0);
  const Bytes der = testsupport::SignatureDerOfBase64(out);
  ASSERT_FALSE(der.empty());
  testsupport::WriteFile(dir_.File("sig"), std::string(der.begin(), der.end()));
  testsupport::WriteFile(dir_.File("msg"), message);
  EXPECT_EQ(
      testsupport::Run(testsupport::OpensslSm2VerifyCommand(PublicKeyFile(), dir_.File("msg"), dir_.File("sig")))
          .exitCode,
      0);
}

TEST_F(KeyService, HashFailuresGiveTheirCodes) {
  char out[45] = "unchanged";
  EXPECT_EQ(QJ_Hash(kLibrary, kDev, kApp, "NoContainer", "YWJj", out), -1);
  EXPECT_EQ(QJ_Hash("NoSuchSKF.dll", kDev, kApp, kCon, "YWJj", out), -1);
  EXPECT_EQ(QJ_Hash(kLibrary, kDev, kApp, kCon, "YWJj", nullptr), -1);
  {
    testsupport::ScopedEnv fault("SOFTSKF_FAULT", "SKF_DigestInit:1");
    EXPECT_EQ(QJ_Hash(kLibrary, kDev, kApp, kCon, "YWJj", out), -2);
  }
  {
    testsupport::ScopedEnv fault("SOFTSKF_FAULT", "SKF_ExportPublicKey:1");
    EXPECT_EQ(QJ_Hash(kLibrary, kDev, kApp, kCon, "YWJj", out), -2);
  }
  EXPECT_STREQ(out, "unchanged");
}

}  // namespace
