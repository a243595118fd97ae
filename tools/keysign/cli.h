// The keysign command-line tool: commands and their shared helpers.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/secret_text.h"

namespace cli {

using Args = std::vector<std::string>;

struct Command {
  const char* name;
  // Synopsis lines without the leading "keysign "; a line that starts with
  // a blank continues the one before.
  const char* usage;
  const char* summary;           // what the command does, for --help; may take several lines
  int (*run)(const Args& args);  // args after the command name
};

// Writes each line of text after prefix, or after continuation when the
// line starts with a blank.
void PrintLines(std::FILE* out, const char* text, const char* prefix, const char* continuation);
// Writes a synopsis, indented, each line after "keysign ".
void PrintUsage(std::FILE* out, const char* usage);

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

using Bytes = std::vector<uint8_t>;

// Options of the form --name VALUE and plain arguments, in order.  The
// values may be PINs: they are wiped when the options go.
struct Options {
  Options() = default;
  Options(const Options&) = delete;
  Options& operator=(const Options&) = delete;
  ~Options();

  std::vector<std::string> positional;
  std::vector<std::pair<std::string, std::string>> named;
  std::vector<std::string> flags;

  // Parses args; valued names take the next argument.  False with why set.
  bool Parse(const std::vector<std::string>& args, const std::vector<std::string>& valued,
             const std::vector<std::string>& flagNames, std::string& why);
  std::optional<std::string> Get(const std::string& name) const;
  bool Has(const std::string& flag) const;
};

// A line read from fd, without echo while fd is a terminal; the line end is
// dropped.  False at the end of input with nothing read.
bool ReadLineQuietly(int fd, std::string& line);

// The PIN of an option, or a line read from standard input (without echo
// at a terminal, after the prompt).
void PinFrom(const Options& options, const char* name, const char* prompt, SecretText& pin);

// Whole files through the platform's reader and writer; a secret is written
// with mode 0600, anything else 0644 (less the umask).
std::optional<Bytes> ReadWholeFile(const std::string& path);
bool WriteWholeFile(const std::string& path, const Bytes& bytes, bool secret = false);
// Both paths name one existing file (the same device and inode).
bool SameFile(const std::string& a, const std::string& b);

}  // namespace cli
