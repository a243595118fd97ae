#include "support/children.h"

#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <stdexcept>

#include "platform/os/file_bytes.h"

namespace testsupport {
namespace {

double Now() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

std::vector<std::string> RaceChildren(int count, const std::function<std::string(int)>& body, int timeoutSeconds) {
  int start[2];
  if (pipe(start) != 0) throw std::runtime_error("pipe");
  std::vector<pid_t> pids;
  std::vector<int> outputs;
  for (int i = 0; i < count; ++i) {
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork");
    if (pid == 0) {
      alarm(static_cast<unsigned>(timeoutSeconds));
      close(start[1]);
      close(out[0]);
      char go;
      while (read(start[0], &go, 1) > 0) {
      }
      std::string result;
      try {
        result = body(i);
      } catch (const std::exception& e) {
        result = std::string("<exception> ") + e.what();
      }
      _exit(platform::WriteAll(out[1], result.data(), result.size()) ? 0 : 1);
    }
    close(out[1]);
    pids.push_back(pid);
    outputs.push_back(out[0]);
  }
  close(start[0]);
  close(start[1]);  // lets every child go

  std::vector<std::string> results(static_cast<size_t>(count));
  std::vector<bool> open(static_cast<size_t>(count), true);
  const double deadline = Now() + timeoutSeconds + 10;
  for (int left = count; left > 0 && Now() < deadline;) {
    std::vector<pollfd> fds;
    std::vector<size_t> which;
    for (size_t i = 0; i < outputs.size(); ++i) {
      if (open[i]) {
        fds.push_back({outputs[i], POLLIN, 0});
        which.push_back(i);
      }
    }
    if (poll(fds.data(), fds.size(), 1000) < 0) break;
    for (size_t k = 0; k < fds.size(); ++k) {
      if (!fds[k].revents) continue;
      char buffer[512];
      const ssize_t n = read(fds[k].fd, buffer, sizeof buffer);
      if (n > 0) {
        results[which[k]].append(buffer, static_cast<size_t>(n));
      } else {
        open[which[k]] = false;
        --left;
      }
    }
  }
  for (size_t i = 0; i < pids.size(); ++i) {
    if (open[i]) {
      kill(pids[i], SIGKILL);
      results[i] = "<timeout>";
    }
    int status = 0;
    waitpid(pids[i], &status, 0);
    if (!open[i] && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) results[i] = "<died>";
    close(outputs[i]);
  }
  return results;
}

Nobody FindNobody() {
  Nobody user;
  const passwd* pw = getpwnam("nobody");
  const group* gr = getgrnam("nogroup");
  if (!gr) gr = getgrnam("nobody");
  if (pw && gr) {
    user.uid = pw->pw_uid;
    user.gid = gr->gr_gid;
    user.found = true;
  }
  return user;
}

bool DropTo(const Nobody& user) {
  if (geteuid() != 0) return true;
  return user.found && setgroups(0, nullptr) == 0 && setresgid(user.gid, user.gid, user.gid) == 0 &&
         setresuid(user.uid, user.uid, user.uid) == 0;
}

}  // namespace testsupport
