// A test of the exports that run a whole session of their own on a key of
// the software token named by the caller: none touches the last-error code
// or leaves a handle open in the token library.
#pragma once

#include <gtest/gtest.h>

#include "support/softskf.h"

namespace testsupport {

class NamedKeyTest : public ::testing::Test {
 protected:
  static constexpr int kUnchanged = -424242;  // a last-error code that no call may touch

  void SetUp() override;
  void TearDown() override;

  SoftSkfToken token_;
  unsigned long handlesBefore_ = 0;
};

}  // namespace testsupport
