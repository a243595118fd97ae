// Byte strings in tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace testsupport {

using Bytes = std::vector<uint8_t>;

// Bytes of a hexadecimal text (pairs of digits, no separators).
Bytes FromHex(const std::string& hex);

// Lower-case hexadecimal text of bytes, as the digest tools print it.
std::string ToHex(const uint8_t* data, size_t n);
inline std::string ToHex(const Bytes& bytes) { return ToHex(bytes.data(), bytes.size()); }

// A DER TLV with a one-byte tag and the shortest length form (content up to
// 64 KiB).
Bytes Tlv(uint8_t tag, const Bytes& content);

// The parts one after the other.
Bytes Cat(std::initializer_list<Bytes> parts);

}  // namespace testsupport
