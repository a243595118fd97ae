// The keysign command-line tool: commands and their shared helpers.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace cli {

using Args = std::vector<std::string>;

struct Command {
  const char* name;
  const char* usage;
  int (*run)(const Args& args);  // args after the command name
};

// Every command of the tool.
const std::vector<Command>& Commands();
const Command& CommandNamed(const char* name);

// Text of the library (GBK) in the terminal's encoding, and back.
std::string ToTerminal(const std::string& ansi);
std::string FromTerminal(const std::string& text);

// Prints a usage error for a command and returns the exit code 2.
int UsageError(const Command& command, const std::string& why);

// Prints the library's last error (code and message) to stderr; returns 1.
int ReportLastError(const std::string& what);

// Reads a whole file, or standard input for "-"; false when it cannot.
bool ReadInput(const std::string& path, std::string& bytes);

// Parses a whole decimal integer; false when text is not one.
bool ParseInt(const std::string& text, long long& value);

// Options "--name VALUE" (or "--name" alone for a flag in flags) of
// args[start...]; false with why set on anything else, a repeated option or
// one not in known.
using OptionMap = std::map<std::string, std::string>;
bool ParseOptions(const Args& args, size_t start, const std::vector<std::string>& known,
                  const std::vector<std::string>& flags, OptionMap& options, std::string& why);

// Whole content of a file; nullopt when it cannot be read.
std::optional<std::string> ReadFileText(const std::string& path);

}  // namespace cli
