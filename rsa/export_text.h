// Arguments of the RSA exports.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace rsa {

// A C text argument; NULL counts as empty.
inline std::string Text(const char* s) { return s ? s : ""; }

inline std::span<const uint8_t> BytesOf(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// The bytes of a Base64 text (the decoder never fails).
std::vector<uint8_t> FromBase64(std::span<const uint8_t> text);
std::string ToBase64(std::span<const uint8_t> bytes);

}  // namespace rsa
