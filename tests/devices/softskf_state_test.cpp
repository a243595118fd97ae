// The software token's state under many processes and on damaged files:
// PIN tries counted by one process at a time, records that read as damaged
// instead of as PIN errors, and handles closed after the token's own exit
// code ran.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>

#include "support/children.h"
#include "support/softskf.h"

namespace {

using namespace testsupport;

constexpr char kRaceApp[] = "RaceApp";
constexpr ULONG kRaceTries = 6;
constexpr char kWrongPin[] = "99999999";

std::string AppDir(const SoftSkfToken& token, const std::string& app) {
  return token.home.File("tokens/") + kDevice + "/" + app;
}

// The "key=value" lines of a record file.
std::map<std::string, std::string> Lines(const std::string& path) {
  std::map<std::string, std::string> lines;
  std::istringstream in(ReadFile(path));
  std::string line;
  while (std::getline(in, line)) {
    const size_t eq = line.find('=');
    if (eq != std::string::npos) lines[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return lines;
}

void WriteLines(const std::string& path, const std::map<std::string, std::string>& lines) {
  std::string text;
  for (const auto& [key, value] : lines) text += key + "=" + value + "\n";
  WriteFile(path, text);
}

std::string FlipFirstDigit(std::string hex) {
  hex[0] = hex[0] == '0' ? '1' : '0';
  return hex;
}

// ---- Parallel PIN checks ------------------------------------------------

struct PinRace {
  const char* name;
  int wrong;  // children with a wrong PIN
  int right;  // children with the right PIN
  bool withoutFileAccess;
};
void PrintTo(const PinRace& c, std::ostream* os) { *os << c.name; }

std::string Code(ULONG rv) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(rv));
  return text;
}

class PinRaces : public ::testing::TestWithParam<PinRace> {
 protected:
  void SetUp() override {
    DEVHANDLE dev = nullptr;
    HAPPLICATION app = nullptr;
    ASSERT_EQ(token.fn().SKF_ConnectDev(SkfText(kDevice), &dev), SAR_OK);
    ASSERT_EQ(token.extra.SKF_CreateApplication(dev, SkfText(kRaceApp), SkfText(kAdminPin), 5, SkfText(kUserPin),
                                                kRaceTries, SECURE_ANYONE_ACCOUNT, &app),
              SAR_OK);
    token.fn().SKF_CloseApplication(app);
    token.fn().SKF_DisConnectDev(dev);
  }

  // One PIN check in this process: "<code> <retries>".
  std::string Attempt(const char* pin) {
    DEVHANDLE dev = nullptr;
    HAPPLICATION app = nullptr;
    ULONG retries = 99;
    ULONG rv = token.fn().SKF_ConnectDev(SkfText(kDevice), &dev);
    if (rv == SAR_OK) rv = token.fn().SKF_OpenApplication(dev, SkfText(kRaceApp), &app);
    if (rv == SAR_OK) rv = token.fn().SKF_VerifyPIN(app, USER_TYPE, SkfText(pin), &retries);
    return Code(rv) + " " + std::to_string(retries);
  }

  SoftSkfToken token;
};

// 20 processes at once: every check is counted before the next one reads the
// counter, so no more PINs are checked than the token allows, and a right PIN
// meets neither a write error nor a lock that the wrong ones did not earn.
TEST_P(PinRaces, NoMoreChecksThanTriesAndNoFalseFailures) {
  const PinRace& race = GetParam();
  const Nobody nobody = FindNobody();
  if (race.withoutFileAccess) {
    if (geteuid() == 0 && !nobody.found) GTEST_SKIP() << "no user nobody";
    if (geteuid() == 0) {
      ASSERT_EQ(testsupport::Run("chown -R " + std::to_string(nobody.uid) + ":" + std::to_string(nobody.gid) + " " +
                    ShellQuote(token.home.path()))
                    .exitCode,
                0);
    }
  }
  const auto results = RaceChildren(race.wrong + race.right, [&](int i) {
    if (race.withoutFileAccess && !DropTo(nobody)) return std::string("<no drop>");
    return Attempt(i < race.wrong ? kWrongPin : kUserPin);
  });

  std::map<std::string, int> counts;  // code of the wrong ones, and of the right ones
  std::vector<ULONG> leftAfterWrong;
  for (int i = 0; i < static_cast<int>(results.size()); ++i) {
    std::istringstream in(results[i]);
    std::string code;
    ULONG retries = 0;
    ASSERT_TRUE(in >> code >> retries) << results[i];
    counts[std::string(i < race.wrong ? "wrong " : "right ") + code]++;
    if (i < race.wrong && code == Code(SAR_PIN_INCORRECT)) leftAfterWrong.push_back(retries);
  }
  std::map<std::string, int> expected;
  if (race.right == 0) {
    expected["wrong " + Code(SAR_PIN_INCORRECT)] = kRaceTries;
    expected["wrong " + Code(SAR_PIN_LOCKED)] = race.wrong - static_cast<int>(kRaceTries);
    std::sort(leftAfterWrong.begin(), leftAfterWrong.end());
    EXPECT_EQ(leftAfterWrong, (std::vector<ULONG>{0, 1, 2, 3, 4, 5}));
  } else {
    if (race.wrong) expected["wrong " + Code(SAR_PIN_INCORRECT)] = race.wrong;
    expected["right " + Code(SAR_OK)] = race.right;
  }
  EXPECT_EQ(counts, expected);

  // Locked only by the wrong ones' own tries.
  EXPECT_EQ(Attempt(kUserPin), race.right == 0 ? Code(SAR_PIN_LOCKED) + " 0" : Code(SAR_OK) + " 6");
}

INSTANTIATE_TEST_SUITE_P(Cases, PinRaces,
                         ::testing::Values(PinRace{"wrongOnly", 20, 0, false},
                                           PinRace{"wrongOnlyWithoutFileAccess", 20, 0, true},
                                           PinRace{"rightOnly", 0, 20, false},
                                           PinRace{"rightAmongFiveWrong", 5, 15, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Damaged records -----------------------------------------------------

struct TokenFiles {
  std::string app, otherApp, device;  // the application records and the device record
};

struct Damage {
  const char* name;
  void (*apply)(const TokenFiles& files);
};

void EditLine(const std::string& path, const std::string& key, const std::function<std::string(std::string)>& edit) {
  auto lines = Lines(path);
  lines[key] = edit(lines[key]);
  WriteLines(path, lines);
}

void EraseLine(const std::string& path, const std::string& key) {
  auto lines = Lines(path);
  lines.erase(key);
  WriteLines(path, lines);
}

const Damage kDamages[] = {
    {"verifierEdited", [](const TokenFiles& f) { EditLine(f.app, "user.verifier", FlipFirstDigit); }},
    {"wrappedKeyEdited", [](const TokenFiles& f) { EditLine(f.app, "user.wrapped", FlipFirstDigit); }},
    {"counterRaised", [](const TokenFiles& f) { EditLine(f.app, "user.retries", [](std::string) { return "3"; }); }},
    {"limitRaised", [](const TokenFiles& f) { EditLine(f.app, "user.max", [](std::string) { return "15"; }); }},
    {"macRemoved", [](const TokenFiles& f) { EraseLine(f.app, "mac"); }},
    {"recordCut",
     [](const TokenFiles& f) {
       const std::string text = ReadFile(f.app);
       WriteFile(f.app, text.substr(0, text.size() / 2));
     }},
    {"recordEmpty", [](const TokenFiles& f) { WriteFile(f.app, ""); }},
    {"recordOfAnotherApplication", [](const TokenFiles& f) { WriteFile(f.app, ReadFile(f.otherApp)); }},
    {"integrityKeyEdited", [](const TokenFiles& f) { EditLine(f.device, "integrity", FlipFirstDigit); }},
    {"integrityKeyRemoved", [](const TokenFiles& f) { EraseLine(f.device, "integrity"); }},
};

class DamagedToken : public ::testing::Test {
 protected:
  void SetUp() override {
    files.app = AppDir(token, kApplication) + "/app.rec";
    files.otherApp = AppDir(token, "OtherApp") + "/app.rec";
    files.device = token.home.File("tokens/") + kDevice + "/device.rec";
    token.Open();
    HAPPLICATION other = nullptr;
    ASSERT_EQ(token.extra.SKF_CreateApplication(token.dev, SkfText("OtherApp"), SkfText(kAdminPin), 5,
                                                SkfText(kUserPin), 3, SECURE_ANYONE_ACCOUNT, &other),
              SAR_OK);
    token.fn().SKF_CloseApplication(other);
    // One try is spent, so that a counter put back is an edit.
    ULONG retries = 0;
    ASSERT_EQ(token.fn().SKF_VerifyPIN(token.app, USER_TYPE, SkfText(kWrongPin), &retries), SAR_PIN_INCORRECT);
    ASSERT_EQ(retries, 2u);
  }

  SoftSkfToken token;
  TokenFiles files;
};

// A record of the wrong shape, edited or not sealed for this application is
// its own error, for the right PIN and a wrong one alike, and the counter on
// disk does not move.
TEST_F(DamagedToken, EveryDamageIsAFileErrorThatCostsNoTry) {
  for (const Damage& damage : kDamages) {
    SCOPED_TRACE(damage.name);
    const std::string appBefore = ReadFile(files.app), deviceBefore = ReadFile(files.device);
    damage.apply(files);
    const std::string damaged = ReadFile(files.app);
    ULONG retries = 99, max = 0, left = 0;
    EXPECT_EQ(token.fn().SKF_VerifyPIN(token.app, USER_TYPE, SkfText(kUserPin), &retries), SAR_FILEERR);
    EXPECT_EQ(token.fn().SKF_VerifyPIN(token.app, USER_TYPE, SkfText(kWrongPin), &retries), SAR_FILEERR);
    EXPECT_EQ(token.fn().SKF_ChangePIN(token.app, USER_TYPE, SkfText(kUserPin), SkfText("55556666"), &retries),
              SAR_FILEERR);
    EXPECT_EQ(token.extra.SKF_GetPINInfo(token.app, USER_TYPE, &max, &left, nullptr), SAR_FILEERR);
    EXPECT_EQ(ReadFile(files.app), damaged) << "written to";
    const auto list = testsupport::Run("KEYSIGN_HOME=" + ShellQuote(token.home.path()) + " " + KEYSIGN_CLI +
                                       " token list " + kDevice);
    EXPECT_NE(list.out.find(std::string(kApplication) + ": user PIN: record unreadable (SKF error 0x0A000004)"),
              std::string::npos)
        << list.out;
    Bytes e(32, 7);
    ECCSIGNATUREBLOB sig{};
    EXPECT_EQ(token.fn().SKF_ECCSignData(token.con, e.data(), 32, &sig), SAR_USER_NOT_LOGGED_IN);

    WriteFile(files.app, appBefore);
    WriteFile(files.device, deviceBefore);
    ASSERT_EQ(token.extra.SKF_GetPINInfo(token.app, USER_TYPE, &max, &left, nullptr), SAR_OK);
    EXPECT_EQ(left, 2u);
  }
}

// With the MAC made again over a damaged wrapped key (what only a holder of
// the device's key could do), the right PIN matches but the key does not
// open: a file error, and the try is given back.
TEST_F(DamagedToken, ATokenKeyThatDoesNotOpenGivesTheTryBack) {
  auto device = Lines(files.device);
  const Bytes key = FromHex(device["integrity"]);
  auto lines = Lines(files.app);
  lines["user.wrapped"] = FlipFirstDigit(lines["user.wrapped"]);
  lines.erase("mac");
  std::string text = std::string("softskf application|") + kDevice + "|" + kApplication + "\n";
  for (const auto& [k, v] : lines) text += k + "=" + v + "\n";
  uint8_t mac[32];
  size_t n = 0;
  ASSERT_TRUE(EVP_Q_mac(nullptr, "HMAC", nullptr, "SHA256", nullptr, key.data(), key.size(),
                        reinterpret_cast<const uint8_t*>(text.data()), text.size(), mac, sizeof mac, &n));
  lines["mac"] = ToHex(Bytes(mac, mac + n));
  WriteLines(files.app, lines);

  ULONG retries = 99, max = 0, left = 0;
  EXPECT_EQ(token.fn().SKF_VerifyPIN(token.app, USER_TYPE, SkfText(kUserPin), &retries), SAR_FILEERR);
  ASSERT_EQ(token.extra.SKF_GetPINInfo(token.app, USER_TYPE, &max, &left, nullptr), SAR_OK);
  EXPECT_EQ(left, 2u);
  EXPECT_EQ(token.fn().SKF_VerifyPIN(token.app, USER_TYPE, SkfText(kWrongPin), &retries), SAR_PIN_INCORRECT);
  EXPECT_EQ(retries, 1u);
}

// The verifier is scrypt of the PIN with N = 2^15, r = 8, p = 1 (Python's
// hashlib as the peer), its first 32 of 64 bytes; no cost is read from the file.
TEST(SoftSkfPinRecord, TheVerifierIsScryptWithTheFixedCost) {
  if (testsupport::Run("python3 -c 'import hashlib; hashlib.scrypt'").exitCode != 0) GTEST_SKIP() << "no python3 scrypt";
  SoftSkfToken token;
  auto lines = Lines(AppDir(token, kApplication) + "/app.rec");
  const auto peer = testsupport::Run("python3 -c \"import hashlib,sys; print(hashlib.scrypt(sys.argv[1].encode(), "
                        "salt=bytes.fromhex(sys.argv[2]), n=2**15, r=8, p=1, maxmem=64<<20, dklen=64)[:32].hex())\" " +
                        std::string(kUserPin) + " " + lines["user.salt"]);
  ASSERT_EQ(peer.exitCode, 0);
  EXPECT_EQ(peer.out, lines["user.verifier"] + "\n");
  for (const auto& [k, v] : lines) EXPECT_EQ(k.find("iteration"), std::string::npos) << k;
}

// ---- Handles closed late ------------------------------------------------

// A program that returns from main with handles open and closes them from
// an exit handler that runs after the token's own exit code (it was
// registered before the token was loaded) ends normally.
TEST(SoftSkfAtExit, HandlesClosedAfterTheTokensExitCodeCloseCleanly) {
  SoftSkfToken token;
  const auto r = testsupport::Run("KEYSIGN_HOME=" + ShellQuote(token.home.path()) + " " + KEYSIGN_LATE_CLOSE + " " +
                     ShellQuote(KEYSIGN_DEVICE_DIR_FOR_TESTS "/SoftSKF.so") + " " + kDevice + " " + kApplication +
                     " " + kContainer + " " + kUserPin + " 2>&1");
  EXPECT_EQ(r.exitCode, 0) << r.out;
  EXPECT_EQ(r.out, "opened\nclosed late: 0 0 0, 0 handles open\n");
}

}  // namespace
