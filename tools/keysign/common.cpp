#include <fcntl.h>
#include <sys/stat.h>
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
#include "platform/file_bytes.h"
#include "platform/terminal_text.h"
#include "tools/keysign/cli.h"

namespace cli {

std::string ToTerminal(const std::string& ansi) { return platform::ToTerminal(ansi); }

std::string FromTerminal(const std::string& text) { return platform::FromTerminal(text); }

void PrintLines(std::FILE* out, const char* text, const char* prefix, const char* continuation) {
  for (const char* line = text; *line;) {
    const char* end = std::strchr(line, '\n');
    const size_t n = end ? static_cast<size_t>(end - line) : std::strlen(line);
    std::fprintf(out, "%s%.*s\n", *line == ' ' ? continuation : prefix, static_cast<int>(n), line);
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
  return !in->bad();
}

bool ParseInt(const std::string& text, long long& value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  value = std::strtoll(text.c_str(), &end, 10);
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

void PinFrom(const Options& options, const char* name, const char* prompt, SecretText& pin) {
  if (auto given = options.Get(name)) return pin.Adopt(std::move(*given));
  if (isatty(STDIN_FILENO)) std::fprintf(stderr, "%s: ", prompt);
  std::string line;
  std::getline(std::cin, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  pin.Adopt(std::move(line));
}

std::optional<Bytes> ReadWholeFile(const std::string& path) { return platform::ReadFileBytes(path); }

bool WriteWholeFile(const std::string& path, const Bytes& bytes, bool secret) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, secret ? 0600 : 0644);
  if (fd < 0) return false;
  // A secret written over an older file does not keep that file's mode.
  if (secret && fchmod(fd, 0600) != 0) {
    close(fd);
    return false;
  }
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  return close(fd) == 0 && done == bytes.size();
}

}  // namespace cli
