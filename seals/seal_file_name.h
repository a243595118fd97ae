// Base names of the files that the seal exports write into a folder.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// The base name for a text in UTF-8, as the folder shows it; nullopt when it
// names no file inside the folder ("", ".", or a name holding "..", "/",
// "\" or ":").
std::optional<std::string> SealFileBaseName(std::u16string_view text);
