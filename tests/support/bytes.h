// Byte strings in tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

using Bytes = std::vector<uint8_t>;

// Bytes of a hexadecimal text (pairs of digits, no separators).
Bytes FromHex(const std::string& hex);

// Lower-case hexadecimal text of bytes, as the digest tools print it.
std::string ToHex(const uint8_t* data, size_t n);
inline std::string ToHex(const Bytes& bytes) { return ToHex(bytes.data(), bytes.size()); }

}  // namespace testsupport
