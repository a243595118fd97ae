// The escapes a plain text needs inside a JSON string.
#pragma once

#include <string>
#include <string_view>

// A GBK double-byte character: a lead byte and a trail byte.
constexpr bool IsGbkLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
constexpr bool IsGbkTrail(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

// Key order: unsigned bytes, a shorter key before a longer one that begins
// with it (std::string's order, without a call for short keys).
inline bool JsonKeyLess(const std::string& a, const std::string& b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]);
  }
  return a.size() < b.size();
}

// Appends text with '"', '\' and the control bytes (0 to 31, 127) escaped.
// A GBK double-byte character is copied whole, so a trail byte that equals
// '\' stays part of its character.  With strayBytesEscaped, a byte from 0x80
// up that is no part of such a character is written as \u00XX as well, so
// that the text stays GBK.
void AppendJsonEscaped(std::string& out, std::string_view text, bool strayBytesEscaped = false);
