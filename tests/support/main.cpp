// The test program's entry: every test sees the build's device libraries and
// a fixed time zone, however it is started.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

int main(int argc, char** argv) {
  setenv("KEYSIGN_DEVICE_DIR", KEYSIGN_DEVICE_DIR_FOR_TESTS, 1);
  setenv("TZ", "Asia/Shanghai", 1);
  tzset();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
