// Names as file-name-safe and space-free text: every byte outside
// [A-Za-z0-9_-] becomes %XX (upper-case hexadecimal).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

std::string PercentEncode(std::string_view text);
// nullopt when a "%" is not followed by two hexadecimal digits.
std::optional<std::string> PercentDecode(std::string_view text);

}  // namespace platform
