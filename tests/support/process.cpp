/*
 * Gives the tests shell commands, files and temporary process settings. Run passes input and
 * output through files in a TempDir of its own, and the classes undo their change when they go out
 * of scope. Environment and time zone belong to the whole process, so nested changes must end in
 * reverse order.
 */
#include "support/process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/os/codepage.h"

namespace testsupport {

// Inside single quotes only the quote itself is special, so it's becomes 'it'\''s'.
std::string ShellQuote(const std::string& word) {
  std::string out = "'";
  for (char c : word) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

ProcessResult Run(const std::string& commandLine, const std::string& input) {
  TempDir dir;
  const std::string in = dir.File("stdin");
  const std::string out = dir.File("stdout");
  WriteFile(in, input);
  // The parentheses make the redirections cover a whole pipeline or list of commands.
  std::string full = "(" + commandLine + ") <" + ShellQuote(in) + " >" + ShellQuote(out);
  int status = std::system(full.c_str());
  ProcessResult result;
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.out = ReadFile(out);
  return result;
}

bool HaveTool(const std::string& name) {
  return std::system(("command -v " + ShellQuote(name) + " >/dev/null 2>&1").c_str()) == 0;
}

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "keysign-test-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place, so pattern holds the real path afterwards.
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string TodaysLogFileName() {
  const std::time_t now = std::time(nullptr);
  const std::tm* t = std::localtime(&now);
  char name[32];
  std::snprintf(name, sizeof name, "%d-%02d-%02d.txt", t->tm_year + 1900, t->tm_mon + 1, t->tm_mday);
  return name;
}

std::string Gbk(const std::string& utf8) {
  auto text = platform::Utf8ToAnsi(utf8);
  if (!text) throw std::runtime_error("not convertible to GBK: " + utf8);
  return *text;
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  const char* old = std::getenv(name);
  had_ = old != nullptr;
  // Copied, because the setenv below may invalidate the pointer from getenv.
  if (old) saved_ = old;
  if (value) {
    setenv(name, value, 1);
  } else {
    unsetenv(name);
  }
}

ScopedEnv::~ScopedEnv() {
  if (had_) {
    setenv(name_.c_str(), saved_.c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

ScopedTimeZone::ScopedTimeZone(const char* zone) {
  tz_.emplace("TZ", zone);
  tzset();
}

ScopedTimeZone::~ScopedTimeZone() {
  // TZ must be back before tzset reads it again.
  tz_.reset();
  tzset();
}

}  // namespace testsupport
