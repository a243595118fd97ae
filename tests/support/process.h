// Running external tools from tests.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace testsupport {

struct ProcessResult {
  int exitCode = -1;
  std::string out;  // standard output
};

// Runs a shell command line, feeding input on stdin; captures stdout.
ProcessResult Run(const std::string& commandLine, const std::string& input = "");

// Quotes a word for the shell.
std::string ShellQuote(const std::string& word);

// True when a tool is on PATH.
bool HaveTool(const std::string& name);

// A fresh directory that is removed when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

void WriteFile(const std::string& path, const std::string& bytes);
std::string ReadFile(const std::string& path);

// The name of today's log file ("YYYY-MM-DD.txt", local date).
std::string TodaysLogFileName();

// Sets (value given) or removes an environment variable for the length of a
// scope, and puts back what stood before.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ScopedEnv(const char* name, const std::string& value) : ScopedEnv(name, value.c_str()) {}
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  bool had_ = false;
  std::string saved_;
};

// TZ for the length of a scope, with the C library told of each change.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* zone);
  ~ScopedTimeZone();
  ScopedTimeZone(const ScopedTimeZone&) = delete;
  ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

 private:
  std::optional<ScopedEnv> tz_;
};

// Text in UTF-8 as the library's ANSI code page (GBK) gives it.
std::string Gbk(const std::string& utf8);

}  // namespace testsupport
