/*
 * Calls an export for its size and again to copy; for "ab" that is 3, so NUL belongs at [2] and an
 * untouched 'x' at [3].
 */
#include "support/two_call.h"

#include <gtest/gtest.h>

namespace testsupport {

std::string TwoCallText(const std::function<int(char*)>& call) {
  const int size = call(nullptr);
  if (size <= 0) return "size " + std::to_string(size);
  std::string buffer(static_cast<size_t>(size) + 8, 'x');
  EXPECT_EQ(call(buffer.data()), size);
  EXPECT_EQ(buffer[static_cast<size_t>(size) - 1], '\0');
  EXPECT_EQ(buffer[static_cast<size_t>(size)], 'x');
  return buffer.substr(0, static_cast<size_t>(size) - 1);
}

}  // namespace testsupport
