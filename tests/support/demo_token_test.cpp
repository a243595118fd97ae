/*
 * Resets the global hash algorithm around each test and closes the signing session before it
 * counts the token's open handles.
 */
#include "frame/settings.h"
#include "support/demo_token_test.h"

#include <cstdlib>

#include "keysign.h"

namespace testsupport {

void DemoTokenTest::SetUp() {
  g_hashAlgorithm = "SHA1RSA";
  rec_ = token_.SigningRecord();
}

void DemoTokenTest::TearDown() {
  SM2SignFinal();
  unsetenv("SOFTSKF_FAULT");
  g_hashAlgorithm = "SHA1RSA";
  EXPECT_EQ(token_.OpenHandles(), 0u) << "handles left open";
}

}  // namespace testsupport
