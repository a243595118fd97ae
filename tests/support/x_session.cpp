/*
 * Starts child processes with fork and exec, polls for their end, and drives windows on a private
 * display through shell commands. XServer and Background keep the pid of their child and hand it
 * to Stop in the destructor; a pid of -1 means there is nothing to stop. The window helpers need
 * an XServer that came up, and the id that WaitForWindow finds is what SizeOfWindow and
 * SaveScreenshot take.
 */
#include "support/x_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace testsupport {
namespace {

// Success reaps the child, so its pid must not be waited for or signalled again. A death by signal
// is given as a shell gives it: SIGTERM (15) becomes 143. nullopt stands for a timeout as well as
// for a failed waitpid.
std::optional<int> WaitFor(pid_t pid, int seconds) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (true) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (done < 0 || std::chrono::steady_clock::now() > deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void Stop(pid_t pid) {
  // kill with 0 or a negative pid would signal a whole group of processes.
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  if (!WaitFor(pid, 5)) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

}  // namespace

XServer::XServer() {
  if (!HaveTool("Xvfb")) return;
  int fds[2];
  if (pipe(fds) != 0) return;
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-dpi", "96", "-nolisten",
           "tcp", "-noreset", static_cast<char*>(nullptr));
    _exit(127);
  }
  // While the parent holds a write end, the read end cannot reach end of file, and a server that
  // exits early would go unnoticed until the deadline.
  close(fds[1]);
  if (pid_ < 0) {
    close(fds[0]);
    return;
  }
  // The server writes its display number once it takes connections.
  std::string number;
  pollfd in{fds[0], POLLIN, 0};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline && poll(&in, 1, 200) >= 0) {
    if (!(in.revents & (POLLIN | POLLHUP))) continue;
    char c = 0;
    // The text "99\n" gives "99"; end of file before any digit leaves the number empty, which the
    // code below treats as a failed start.
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) {
    Stop(pid_);
    pid_ = -1;
    return;
  }
  display_ = ":" + number;
}

XServer::~XServer() { Stop(pid_); }

std::string XServer::Env() const {
  // No accessibility bus and no settings daemon on a test server.
  return "DISPLAY=" + display_ + " NO_AT_BRIDGE=1 GSETTINGS_BACKEND=memory GDK_BACKEND=x11 ";
}

Background::Background(const std::string& commandLine) {
  const std::string out = dir_.File("out");
  pid_ = fork();
  if (pid_ == 0) {
    const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(fd, 1);
    setsid();  // no controlling terminal: no terminal prompts
    execl("/bin/sh", "sh", "-c", ("exec " + commandLine).c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
}

Background::~Background() { Stop(pid_); }

std::optional<int> Background::Wait(int seconds) {
  auto code = WaitFor(pid_, seconds);
  // The child is reaped and its pid may be given to another process, so the destructor must not
  // signal it.
  if (code) pid_ = -1;
  return code;
}

std::string Background::Output() const { return ReadFile(dir_.File("out")); }

ProcessResult Xdo(const XServer& x, const std::string& args, int seconds) {
  return Run("DISPLAY=" + x.display() + " timeout " + std::to_string(seconds) + " xdotool " + args + " 2>/dev/null");
}

std::string WaitForWindow(const XServer& x, pid_t pid, const std::string& titlePattern, int seconds) {
  const ProcessResult found =
      Xdo(x, "search --all --sync --onlyvisible --pid " + std::to_string(pid) + " --name " + ShellQuote(titlePattern),
          seconds);
  const std::string& out = found.out;
  // Several windows may match; the first id is taken.
  const size_t end = out.find('\n');
  return found.exitCode == 0 ? out.substr(0, end) : std::string();
}

WindowSize SizeOfWindow(const XServer& x, const std::string& window) {
  WindowSize size;
  const ProcessResult geometry = Xdo(x, "getwindowgeometry --shell " + window);
  for (size_t at = 0; at < geometry.out.size();) {
    size_t end = geometry.out.find('\n', at);
    if (end == std::string::npos) end = geometry.out.size();
    const std::string line = geometry.out.substr(at, end - at);
    // "WIDTH=640" gives 640; when xdotool fails there are no such lines and both sizes stay 0.
    if (line.rfind("WIDTH=", 0) == 0) size.width = std::stoi(line.substr(6));
    if (line.rfind("HEIGHT=", 0) == 0) size.height = std::stoi(line.substr(7));
    at = end + 1;
  }
  return size;
}

std::string SaveScreenshot(const XServer& x, const std::string& window, const std::string& name) {
  const std::string dir = std::string(KEYSIGN_BINARY_DIR) + "/test-screenshots";
  mkdir(dir.c_str(), 0755);
  const std::string path = dir + "/" + name + ".png";
  const ProcessResult shot = Run("DISPLAY=" + x.display() + " timeout 30 import -window " + window + " " +
                                 ShellQuote(path) + " 2>/dev/null");
  return shot.exitCode == 0 ? path : std::string();
}

}  // namespace testsupport
