// Byte strings in tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

using Bytes = std::vector<uint8_t>;

// Bytes of a hexadecimal text (pairs of digits, no separators).
Bytes FromHex(const std::string& hex);

}  // namespace testsupport
