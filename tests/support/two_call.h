// The text of an export that reports its size on a call without a buffer
// and copies on a second call.
#pragma once

#include <functional>
#include <string>

namespace testsupport {

// The size call, then the copy call into a buffer larger than the size:
// the copy must give the same size, end with the NUL at size - 1 and leave
// the byte after it alone.  The text without its NUL; "size N" when the
// size call gives N <= 0.
std::string TwoCallText(const std::function<int(char*)>& call);

}  // namespace testsupport
