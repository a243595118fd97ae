// A test of the services of a named key on the software token: each test
// ends with the last-error code as it began (those services never touch
// it) and with no handle left open in the token library.
#pragma once

#include <gtest/gtest.h>

#include "support/process.h"
#include "support/softskf.h"

namespace testsupport {

inline constexpr char kTokenLibrary[] = "SoftSKF.dll";

class NamedKeyTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  SoftSkfToken token_;
  TempDir dir_;

 private:
  unsigned long handlesBefore_ = 0;
};

}  // namespace testsupport
