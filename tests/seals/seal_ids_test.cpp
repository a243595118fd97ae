// Record ids, the C runtime's generator under them, and the date codes.
#include "seals/seal_ids.h"

#include <gtest/gtest.h>

#include "codecs/little_endian.h"
#include "platform/win32/time.h"
#include "platform/win32/crt_rand.h"
#include "seals/open_seal.h"
#include "seals/seal_date.h"
#include "support/process.h"
#include "support/seal_fixture.h"

namespace {

using testsupport::BodyOf;
using testsupport::Bytes;
using testsupport::Record;

class SealIds : public ::testing::Test {
 protected:
  void SetUp() override { platform::testing::SeedCrtRand(1); }
  void TearDown() override {
    platform::testing::SetFixedTime(std::nullopt);
    platform::testing::SeedCrtRand(1);
  }
  testsupport::SealScope scope_;
};

TEST_F(SealIds, TheGeneratorIsThePlatformsFifteenBitOne) {
  // The first numbers of the platform's rand() without srand.
  for (int expected : {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464}) {
    EXPECT_EQ(platform::CrtRand(), expected);
  }
  int highest = 0;
  for (int i = 0; i < 200000; ++i) highest = std::max(highest, platform::CrtRand());
  EXPECT_EQ(highest, platform::kCrtRandMax);
}

TEST_F(SealIds, AnIdIsTheTimeAndRandShifted) {
  EXPECT_EQ(NewSealRecordId(), 0u);  // no body open
  platform::testing::SetFixedTime(0x12345678);
  g_sealBody = BodyOf({Record(300, 7, 1, 1)});
  EXPECT_EQ(NewSealRecordId(), 0x5678u | (41u << 16));
  // An id that a record carries is drawn again.
  g_sealBody = BodyOf({Record(300, 0x5678u | (18467u << 16), 1, 1)});
  EXPECT_EQ(NewSealRecordId(), 0x5678u | (6334u << 16));
}

TEST_F(SealIds, AnIdBelowTwoIsDrawnAgain) {
  // A seed whose first number is 0, at a time whose low 16 bits are 1.
  unsigned seed = 0;
  for (;; ++seed) {
    platform::testing::SeedCrtRand(seed);
    if (platform::CrtRand() == 0) break;
  }
  const int second = platform::CrtRand();
  platform::testing::SeedCrtRand(seed);
  platform::testing::SetFixedTime(0x10001);
  g_sealBody = BodyOf({});
  EXPECT_EQ(NewSealRecordId(), 1u | (static_cast<DWORD>(second) << 16));
}

TEST_F(SealIds, Bit31IsAlwaysZero) {
  g_sealBody = BodyOf({});
  DWORD all = 0;
  for (int i = 0; i < 70000; ++i) {
    const DWORD id = NewSealRecordId();
    EXPECT_GE(id, 2u);
    all |= id;
  }
  EXPECT_EQ(all >> 16, 0x7FFFu);  // every other bit of the high half is drawn
}

struct DateCase {
  WORD year, month, day;
  DWORD code;
};

TEST(SealDateCode, EveryMonthHas31CodesAndEveryYear372) {
  const DateCase cases[] = {{2023, 12, 31, 8927}, {2024, 1, 1, 8928}, {2024, 3, 15, 9004},  {2000, 1, 1, 0},
                            {2024, 2, 29, 8987},  {2024, 3, 1, 8990}, {2099, 12, 31, 37199}};
  for (const DateCase& c : cases) {
    SYSTEMTIME date{};
    date.wYear = c.year;
    date.wMonth = c.month;
    date.wDay = c.day;
    EXPECT_EQ(SealDateCode(date), c.code) << c.year << "-" << c.month << "-" << c.day;
  }
}

TEST(SealDateCode, TodayIsTheUtcDateOfTheClock) {
  testsupport::ScopedTimeZone zone("Asia/Shanghai");
  const struct {
    std::time_t unix;
    DWORD code;
  } cases[] = {
      {1704052800, 8927},  // 2023-12-31 20:00:00 UTC, already 2024-01-01 in Shanghai
      {1704067200, 8928},  // 2024-01-01 00:00:00 UTC
      {1710460800, 9004},  // 2024-03-15 00:00:00 UTC
      {1710547199, 9004},  // 2024-03-15 23:59:59 UTC
  };
  for (const auto& c : cases) {
    platform::testing::SetFixedTime(c.unix);
    EXPECT_EQ(SealDateCodeToday(), c.code) << c.unix;
  }
  platform::testing::SetFixedTime(std::nullopt);
}

}  // namespace
