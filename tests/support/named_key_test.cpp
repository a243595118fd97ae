#include "support/named_key_test.h"

#include "frame/last_error.h"

namespace testsupport {
namespace {

constexpr int kUnchanged = -424242;  // a last-error code that no call may touch

}  // namespace

void NamedKeyTest::SetUp() {
  g_lastError = kUnchanged;
  handlesBefore_ = token_.extra.SoftSKF_OpenHandleCount();
}

void NamedKeyTest::TearDown() {
  EXPECT_EQ(g_lastError, kUnchanged);
  EXPECT_EQ(token_.extra.SoftSKF_OpenHandleCount(), handlesBefore_);
}

}  // namespace testsupport
