// The library's ANSI code page is CP936 (GBK).  Every conversion between it
// and UTF-8 or UTF-16 goes through here.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr const char* kAnsiCodePage = "CP936";

// Converts text between two iconv encodings; nullopt when the input does not
// convert completely.
std::optional<std::string> ConvertText(std::string_view text, const char* from, const char* to);

std::optional<std::string> AnsiToUtf8(std::string_view ansi);
std::optional<std::string> Utf8ToAnsi(std::string_view utf8);
std::optional<std::u16string> AnsiToUtf16(std::string_view ansi);
std::optional<std::string> Utf16ToAnsi(std::u16string_view utf16);
std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8);
std::optional<std::string> Utf16ToUtf8(std::u16string_view utf16);
// As Utf16ToAnsi, with "?" for each character (or lone surrogate) that the
// code page does not hold.
std::string Utf16ToAnsiLossy(std::u16string_view utf16);

// Length of the longest prefix of ANSI text that holds only whole characters
// (a double-byte character is never split) and at most maxBytes bytes.
size_t AnsiPrefixLength(std::string_view ansi, size_t maxBytes);

}  // namespace platform
