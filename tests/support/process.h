// Running external tools from tests.
#pragma once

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

// Text in UTF-8 as the library's ANSI code page (GBK) gives it.
std::string Gbk(const std::string& utf8);

}  // namespace testsupport
