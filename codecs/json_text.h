// The escapes a plain text needs inside a JSON string.
#pragma once

#include <string>
#include <string_view>

// A GBK double-byte character: a lead byte and a trail byte.
constexpr bool IsGbkLead(unsigned char c) { return c >= 0x81 && c <= 0xFE; }
constexpr bool IsGbkTrail(unsigned char c) { return c >= 0x40 && c <= 0xFE && c != 0x7F; }

// Appends text with '"', '\' and the control bytes (0 to 31, 127) escaped.
// A GBK double-byte character is copied whole, so a trail byte that equals
// '\' stays part of its character.
void AppendJsonEscaped(std::string& out, std::string_view text);
