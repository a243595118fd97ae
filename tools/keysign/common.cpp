/*
 * Gives the commands their shared plumbing: option parsing, input and file access, PIN entry, and
 * messages on stderr with the exit codes that go with them. A command typically fills an Options
 * from its arguments, takes values out with Get and Has, and turns failures into UsageError, which
 * yields 2, or ReportLastError, which yields 1. PINs pass from an option or from ReadLineQuietly
 * into a SecretText, and Options wipes its option values when it is destroyed.
 */
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "keysign.h"
#include "platform/os/file_bytes.h"
#include "platform/os/terminal_text.h"
#include "tools/keysign/cli.h"

namespace cli {

std::string ToTerminal(const std::string& ansi) { return platform::ToTerminal(ansi); }

std::string FromTerminal(const std::string& text) { return platform::FromTerminal(text); }

// An empty line inside the text gets the prefix too, since its first character is the line break
// and not a space. An empty text prints nothing.
void PrintLines(std::FILE* out, const char* text, const char* prefix, const char* continuation) {
  for (const char* line = text; *line;) {
    const char* end = std::strchr(line, '\n');
    const size_t n = end ? static_cast<size_t>(end - line) : std::strlen(line);
    std::fprintf(out, "%s%.*s\n", *line == ' ' ? continuation : prefix, static_cast<int>(n), line);
    // Steps over the line break when there is one; on the last line it stops at the terminating
    // zero, which ends the loop.
    line += end ? n + 1 : n;
  }
}

void PrintUsage(std::FILE* out, const char* usage) { PrintLines(out, usage, "  keysign ", "         "); }

int UsageError(const Command& command, const std::string& why) {
  std::fprintf(stderr, "keysign %s: %s\nusage:\n", command.name, why.c_str());
  PrintUsage(stderr, command.usage);
  return 2;
}

int ReportLastError(const std::string& what) {
  CString message;
  GetErrorMessage(message);
  std::fprintf(stderr, "keysign: %s failed: %d %s\n", what.c_str(), GetErrorCode(),
               ToTerminal(message.str()).c_str());
  return 1;
}

bool ReadInput(const std::string& path, std::string& bytes) {
  std::ifstream file;
  std::istream* in = &std::cin;
  if (path != "-") {
    file.open(path, std::ios::binary);
    if (!file) return false;
    in = &file;
  }
  std::ostringstream all;
  all << in->rdbuf();
  bytes = all.str();
  // Tests bad() and not fail(), so empty input counts as read and leaves bytes empty.
  return !in->bad();
}

bool ParseInt(const std::string& text, long long& value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  value = std::strtoll(text.c_str(), &end, 10);
  // The whole text must be the number: "12" passes, "12x" stops at the x and fails, and a value
  // too large for long long fails through errno.
  return errno == 0 && end && *end == '\0';
}

bool Options::Parse(const std::vector<std::string>& args, const std::vector<std::string>& valued,
                    const std::vector<std::string>& flagNames, std::string& why) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (std::find(valued.begin(), valued.end(), arg) != valued.end()) {
      if (i + 1 == args.size()) {
        why = arg + " needs a value";
        return false;
      }
      // Takes the next argument whatever it looks like, so a value may begin with a dash. Parse's
      // dash test leaves a lone "-" as a positional argument, the name ReadInput takes for stdin.
      named.emplace_back(arg, args[++i]);
    } else if (std::find(flagNames.begin(), flagNames.end(), arg) != flagNames.end()) {
      flags.push_back(arg);
    } else if (arg.size() > 1 && arg[0] == '-') {
      why = "unknown option '" + arg + "'";
      return false;
    } else {
      positional.push_back(arg);
    }
  }
  return true;
}

std::optional<std::string> Options::Get(const std::string& name) const {
  // When an option is repeated, the first one given wins.
  for (const auto& [key, value] : named)
    if (key == name) return value;
  return std::nullopt;
}

bool Options::Has(const std::string& flag) const {
  return std::find(flags.begin(), flags.end(), flag) != flags.end();
}

Options::~Options() {
  for (auto& [name, value] : named) WipeText(value);
}

bool ReadLineQuietly(int fd, std::string& line) {
  termios saved{};
  const bool terminal = isatty(fd) && tcgetattr(fd, &saved) == 0;
  if (terminal) {
    termios quiet = saved;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(fd, TCSAFLUSH, &quiet);
  }
  line.clear();
  bool any = false;
  char c = 0;
  // Reads one byte at a time so that nothing beyond the line end is consumed, and a second line on
  // the same descriptor is left for the next call. An empty line returns true; end of input before
  // any byte returns false.
  while (read(fd, &c, 1) == 1) {
    any = true;
    if (c == '\n') break;
    line += c;
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (terminal) tcsetattr(fd, TCSAFLUSH, &saved);
  return any;
}

void PinFrom(const Options& options, const char* name, const char* prompt, SecretText& pin) {
  if (auto given = options.Get(name)) return pin.Adopt(std::move(*given));
  const bool terminal = isatty(STDIN_FILENO);
  if (terminal) std::fprintf(stderr, "%s: ", prompt);
  std::string line;
  line.reserve(256);  // a PIN fits without a move that leaves a copy behind
  ReadLineQuietly(STDIN_FILENO, line);
  // The line end typed was not echoed.
  if (terminal) std::fputc('\n', stderr);
  pin.Adopt(std::move(line));
}

std::optional<Bytes> ReadWholeFile(const std::string& path) { return platform::ReadFileBytes(path); }

bool WriteWholeFile(const std::string& path, const Bytes& bytes, bool secret) {
  return platform::WriteFileBytes(path, bytes.data(), bytes.size(), secret ? 0600 : 0644);
}

// Compares device and inode, so two spellings, symbolic links or hard links of one file match. If
// either path does not exist the answer is false.
bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace cli
