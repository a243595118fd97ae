#include "support/named_key_test.h"

#include "frame/last_error.h"

namespace testsupport {

void NamedKeyTest::SetUp() {
  g_lastError = kUnchanged;
  handlesBefore_ = token_.extra.SoftSKF_OpenHandleCount();
}

void NamedKeyTest::TearDown() {
  EXPECT_EQ(g_lastError, kUnchanged);
  EXPECT_EQ(token_.extra.SoftSKF_OpenHandleCount(), handlesBefore_);
}

}  // namespace testsupport
