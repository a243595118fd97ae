// File times, calendar fields and the local-time conversion.
#include <gtest/gtest.h>


#include "platform/win32/time.h"
#include "support/process.h"

namespace {

// EXPECT rather than ASSERT, as a fatal assertion cannot be used in a function that returns a
// value.
SYSTEMTIME Fields(const FILETIME& ft) {
  SYSTEMTIME st{};
  EXPECT_TRUE(FileTimeToSystemTime(&ft, &st));
  return st;
}

TEST(PlatformTime, FileTimesOfKnownInstants) {
  auto epoch = platform::FileTimeFromFields(1970, 1, 1, 0, 0, 0);
  ASSERT_TRUE(epoch);
  // A FILETIME counts 100 ns steps from the start of 1601. 1970 is 134774 days later: 134774 *
  // 86400 * 10000000 gives the number below.
  const uint64_t ticks = (uint64_t{epoch->dwHighDateTime} << 32) | epoch->dwLowDateTime;
  EXPECT_EQ(ticks, 116444736000000000ull);

  auto leap = platform::FileTimeFromFields(2024, 2, 29, 23, 59, 58);
  ASSERT_TRUE(leap);
  SYSTEMTIME st = Fields(*leap);
  EXPECT_EQ(st.wYear, 2024);
  EXPECT_EQ(st.wMonth, 2);
  EXPECT_EQ(st.wDay, 29);
  EXPECT_EQ(st.wDayOfWeek, 4);  // Thursday
  EXPECT_EQ(st.wHour, 23);
  EXPECT_EQ(st.wMinute, 59);
  EXPECT_EQ(st.wSecond, 58);

  // The first and last instants tried here convert both ways; one second before 1601 there is no
  // file time to give, and month 13 is refused rather than carried into the next year.
  EXPECT_EQ(Fields(*platform::FileTimeFromFields(1601, 1, 1, 0, 0, 0)).wYear, 1601);
  EXPECT_EQ(Fields(*platform::FileTimeFromFields(9999, 12, 31, 23, 59, 59)).wDay, 31);
  EXPECT_FALSE(platform::FileTimeFromFields(1600, 12, 31, 23, 59, 59));
  EXPECT_FALSE(platform::FileTimeFromFields(2024, 13, 1, 0, 0, 0));
}

// New York is 5 hours behind UTC in January and 4 in July, so the same noon becomes 7 and then 8.
// An offset fixed once for the process would fail one of the two.
TEST(PlatformTime, LocalTimeUsesTheOffsetOfThatInstant) {
  testsupport::ScopedTimeZone tz("America/New_York");
  FILETIME local{};
  const FILETIME winter = *platform::FileTimeFromFields(2024, 1, 15, 12, 0, 0);
  ASSERT_TRUE(FileTimeToLocalFileTime(&winter, &local));
  EXPECT_EQ(Fields(local).wHour, 7);
  const FILETIME summer = *platform::FileTimeFromFields(2024, 7, 15, 12, 0, 0);
  ASSERT_TRUE(FileTimeToLocalFileTime(&summer, &local));
  EXPECT_EQ(Fields(local).wHour, 8);
}

// Shanghai is 8 hours ahead: 16:00 on the 7th is midnight on the 8th, so the carry has to reach
// the day.
TEST(PlatformTime, LocalDateAcrossMidnightInShanghai) {
  testsupport::ScopedTimeZone tz("Asia/Shanghai");
  FILETIME local{};
  const FILETIME utc = *platform::FileTimeFromFields(2023, 5, 7, 16, 0, 0);
  ASSERT_TRUE(FileTimeToLocalFileTime(&utc, &local));
  SYSTEMTIME st = Fields(local);
  EXPECT_EQ(st.wDay, 8);
  EXPECT_EQ(st.wHour, 0);
}

TEST(PlatformTime, FixedClock) {
  testsupport::ScopedTimeZone tz("Asia/Shanghai");
  platform::testing::SetFixedTime(1704416587);  // 2024-01-05 01:03:07 UTC
  SYSTEMTIME st{};
  GetLocalTime(&st);
  // Passing nullopt brings the real clock back, which the last check reads. The hour expected
  // below is 1 + 8 for Shanghai.
  platform::testing::SetFixedTime(std::nullopt);
  EXPECT_EQ(st.wYear, 2024);
  EXPECT_EQ(st.wMonth, 1);
  EXPECT_EQ(st.wDay, 5);
  EXPECT_EQ(st.wHour, 9);
  EXPECT_EQ(st.wMinute, 3);
  EXPECT_EQ(st.wSecond, 7);
  SYSTEMTIME now{};
  GetLocalTime(&now);
  EXPECT_GE(now.wYear, 2024);
}

}  // namespace
