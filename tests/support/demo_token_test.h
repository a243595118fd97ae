// A test on the demo token with its signing record at hand.  Each test
// starts with the default hash algorithm and ends with the signing session
// closed, no token fault set and no handle left open in the token library.
#pragma once

#include <gtest/gtest.h>

#include "keysign/records.h"
#include "support/demo_token.h"
#include "support/process.h"

namespace testsupport {

class DemoTokenTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  DemoToken token_;
  TempDir dir_;
  CertRecord rec_{};
};

}  // namespace testsupport
