#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>

#include "keysign.h"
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

}  // namespace cli
