// keysign devices add and list as a user runs them.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/process.h"

namespace {

using testsupport::ShellQuote;

testsupport::ProcessResult Devices(const testsupport::TempDir& home, const std::string& args) {
  return testsupport::Run("KEYSIGN_HOME=" + ShellQuote(home.path()) + " " + KEYSIGN_CLI + " devices " + args +
                          " 2>&1");
}

// Names that JSON would escape are refused: the library keeps escapes as
// written, so the row would never match.
TEST(DevicesCli, NamesThatNeedJsonEscapesAreRefused) {
  const struct {
    const char* options;
    bool accepted;
  } cases[] = {
      {"--csp 'My \"CSP\"' --dll SoftSKF.dll", false},
      {"--csp 'back\\slash' --dll SoftSKF.dll", false},
      {"--csp \"$(printf 'tab\\there')\" --dll SoftSKF.dll", false},
      {"--csp Plain --dll SoftSKF.dll --devname 'A \"B\"'", false},
      {"--csp Plain --dll SoftSKF.dll --decrypt-fn 'Fn\\1'", false},
      {"--csp \"$(printf 'del\\177')\" --dll SoftSKF.dll", false},
      {"--csp '软件 CSP (1)' --dll SoftSKF.dll --devname-type SoftSKF", true},
      // 乗 is 0x81 0x5C in GBK: its trail byte is no backslash to JSON
      {"--csp '乗 CSP' --dll SoftSKF.dll", true},
  };
  for (const auto& c : cases) {
    testsupport::TempDir home;
    auto r = Devices(home, "add " + std::string(c.options));
    EXPECT_EQ(r.exitCode, c.accepted ? 0 : 2) << c.options << "\n" << r.out;
    EXPECT_EQ(std::filesystem::exists(home.File("devices.json")), c.accepted) << c.options;
    if (!c.accepted) {
      EXPECT_NE(r.out.find("which JSON escapes"), std::string::npos) << r.out;
      continue;
    }
    auto list = Devices(home, "list");
    EXPECT_EQ(list.exitCode, 0) << list.out;
    const std::string option = c.options;
    const size_t from = option.find('\'') + 1;
    const std::string csp = option.substr(from, option.find('\'', from) - from);
    EXPECT_NE(list.out.find("csp=" + csp + "\n"), std::string::npos) << list.out;
  }
}

}  // namespace
