// Text between the library's ANSI code page and the terminal's encoding
// (the codeset of the environment's locale, read without changing the
// process's locale; UTF-8 where it names plain ASCII).
#pragma once

#include <string>
#include <string_view>

namespace platform {

std::string TerminalCodeset();
// ANSI text in the terminal's encoding (unchanged when it does not convert).
std::string ToTerminal(std::string_view ansi);
// Terminal text as ANSI (unchanged when it does not convert).
std::string FromTerminal(std::string_view text);

}  // namespace platform
