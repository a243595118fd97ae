// The stand-in HaiTai key's PIN counter under many processes: each check is
// counted before the next one reads the counter.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

#include "keys/hs_library.h"
#include "support/children.h"
#include "support/process.h"

namespace {


constexpr const char* kReader = "Haitai HaiKey HID 0";

TEST(HsKeyPinRace, TwentyWrongPinsAtOnceCheckNoMoreThanTheTries) {
  testsupport::TempDir home;
  testsupport::ScopedEnv env("KEYSIGN_HOME", home.path());
  ASSERT_EQ(testsupport::Run(std::string(KEYSIGN_CLI) + " hs init --pin 123456 --retries 6").exitCode, 0);
  HSDEVICE device = nullptr;
  ASSERT_EQ(hs::ConnectDev(kReader, &device), hs::kOk);  // the library is loaded before the children part
  hs::DisconnectDev(device);

  // Each child reports "code retries". When the connection fails, the count stays -1 and the code
  // tells the failure.
  const auto results = testsupport::RaceChildren(20, [](int) {
    HSDEVICE dev = nullptr;
    int retries = -1;
    int rc = hs::ConnectDev(kReader, &dev);
    if (rc == hs::kOk) rc = hs::VerifyUserPin(dev, "000000", &retries);
    return std::to_string(rc) + " " + std::to_string(retries);
  });
  std::map<int, int> codes;
  std::vector<int> left;
  for (const std::string& r : results) {
    std::istringstream in(r);
    int rc = -1, retries = -1;
    ASSERT_TRUE(in >> rc >> retries) << r;
    codes[rc]++;
    if (rc == hs::kPinIncorrect) left.push_back(retries);
  }
  // The six tries are used up by six checks, and the other 20 - 6 = 14 children find the key
  // locked.
  EXPECT_EQ(codes, (std::map<int, int>{{hs::kPinIncorrect, 6}, {hs::kPinLocked, 14}}));
  std::sort(left.begin(), left.end());
  // Each remaining count from 5 down to 0 turns up exactly once. Two checks that read the same
  // counter value would show a duplicate here.
  EXPECT_EQ(left, (std::vector<int>{0, 1, 2, 3, 4, 5}));

  ASSERT_EQ(hs::ConnectDev(kReader, &device), hs::kOk);
  int retries = -1;
  // Even the right PIN is refused now, over a new connection, so the lock outlives the processes
  // that caused it.
  EXPECT_EQ(hs::VerifyUserPin(device, "123456", &retries), hs::kPinLocked);
  hs::DisconnectDev(device);
}

}  // namespace
