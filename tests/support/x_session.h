// A private X server (Xvfb) for tests that drive real windows, a program
// run in the background on it, and xdotool and ImageMagick on its display.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

#include "support/process.h"

namespace testsupport {

// Xvfb on a display number that it picks itself (-displayfd); stopped when
// the object goes.  ok() is false when Xvfb is not installed or does not
// come up.
class XServer {
 public:
  XServer();
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool ok() const { return !display_.empty(); }
  const std::string& display() const { return display_; }  // ":N"
  // "DISPLAY=:N " and the quiet GTK settings, to put before a command.
  std::string Env() const;

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// A shell command line run in the background in a session of its own, its
// standard output kept.  The line is exec'ed, so that the pid is that of its
// program ("env A=B program" for settings).
class Background {
 public:
  explicit Background(const std::string& commandLine);
  ~Background();  // kills the program if it still runs
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;

  pid_t pid() const { return pid_; }
  // The exit code once it ends within the time, else nullopt.
  std::optional<int> Wait(int seconds);
  std::string Output() const;

 private:
  pid_t pid_ = -1;
  TempDir dir_;
};

// xdotool on the server's display, bounded in time; its output.
ProcessResult Xdo(const XServer& x, const std::string& args, int seconds = 30);

// The id of the visible window of a program whose title matches the
// pattern (xdotool search --sync); "" when none comes in time.
std::string WaitForWindow(const XServer& x, pid_t pid, const std::string& titlePattern, int seconds = 30);

struct WindowSize {
  int width = 0;
  int height = 0;
};
WindowSize SizeOfWindow(const XServer& x, const std::string& window);

// Saves a window's picture as a PNG in the build's test-screenshots folder;
// the path, or "" when it failed.
std::string SaveScreenshot(const XServer& x, const std::string& window, const std::string& name);

}  // namespace testsupport
