// The terminal backend, driven through a pseudo-terminal: the dialog runs in
// a child whose controlling terminal is the pty.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "certs/select_cert_dlg.h"
#include "frame/input_pin_dlg.h"
#include "platform/win32/module_state.h"
#include "resources/resource.h"

namespace {

// Owns one child process and the master side of its terminal. A test alternates WaitFor and Send,
// then may call Exit for the code; a child still running when the object goes is killed and
// reaped.
class PtyChild {
 public:
  // Runs body in a child on a new pty; its return value is the exit code.
  explicit PtyChild(const std::function<int()>& body) {
    // The child gets the slave side as its standard streams and controlling terminal; only the
    // parent goes on with a master descriptor to read and write.
    pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ == 0) {
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      setenv("LC_ALL", "C.UTF-8", 1);
      // Fork copies whatever the parent had left in the stdout buffer, so this flush puts it ahead
      // of the body's output. _exit flushes nothing, which is why the bodies flush their own
      // result line.
      std::fflush(stdout);
      _exit(body());
    }
  }
  ~PtyChild() {
    if (master_ >= 0) close(master_);
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool ok() const { return pid_ > 0; }

  // Output until it holds text (or 10 s pass); what was read stays.
  bool WaitFor(const std::string& text) {
    // The search starts at seen_, so successive waits must match in the order the output appears.
    // The ten seconds bound each wait for more bytes, not the whole call.
    while (out_.find(text, seen_) == std::string::npos) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 10000) <= 0) return false;
      char buf[512];
      const ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) return false;
      out_.append(buf, static_cast<size_t>(n));
    }
    seen_ = out_.find(text, seen_) + text.size();
    return true;
  }
  void Send(const std::string& keys) { ASSERT_EQ(write(master_, keys.data(), keys.size()), ssize_t(keys.size())); }
  // Reaps the child and forgets its pid, so the destructor cannot signal a process that has since
  // been given the same number. A child ended by a signal gives -1.
  int Exit() {
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  const std::string& out() const { return out_; }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  std::string out_;
  size_t seen_ = 0;
};

int PinPrompt() {
  platform::ModuleStateGuard state;
  CInputPinDlg dlg(nullptr);
  const auto result = dlg.DoModal();
  std::printf("RESULT=%d PIN=[%s]\n", static_cast<int>(result), dlg.m_strPin.GetString());
  std::fflush(stdout);
  return 0;
}

TEST(TerminalBackend, PinIsReadWithoutEchoUnderTheDialogsRules) {
  PtyChild child(PinPrompt);
  ASSERT_TRUE(child.ok());
  ASSERT_TRUE(child.WaitFor("口令："));
  child.Send("12345\r");  // five: Enter is refused
  ASSERT_TRUE(child.WaitFor("\a"));
  child.Send("67890abcdefXYZW\r");  // 20 keys in all: the last four are refused
  ASSERT_TRUE(child.WaitFor("RESULT="));
  // "RESULT=" can arrive before the rest of its line; waiting for the newline after it ensures
  // that out() holds the whole line.
  ASSERT_TRUE(child.WaitFor("\n"));
  EXPECT_NE(child.out().find("RESULT=1 PIN=[1234567890abcdef]"), std::string::npos) << child.out();
  // The first "12345" in all the output has to be the one right after "PIN=[", which is 5
  // characters long. An echo of the typed keys would come earlier and move the first match.
  EXPECT_EQ(child.out().find("12345"), child.out().find("PIN=[") + 5) << "echoed: " << child.out();
  EXPECT_EQ(child.Exit(), 0);
}

TEST(TerminalBackend, BackspaceAndEscape) {
  {
    PtyChild child(PinPrompt);
    ASSERT_TRUE(child.WaitFor("口令："));
    // Seven digits less two leave 12345, which Enter does not accept. The refused digits stay in
    // the field, so a single 9 makes the six of 123459.
    child.Send("1234567\x7f\x7f\r");  // five left: refused
    ASSERT_TRUE(child.WaitFor("\a"));
    child.Send("9\r");
    ASSERT_TRUE(child.WaitFor("RESULT="));
    ASSERT_TRUE(child.WaitFor("\n"));
    EXPECT_NE(child.out().find("RESULT=1 PIN=[123459]"), std::string::npos) << child.out();
  }
  PtyChild child(PinPrompt);
  ASSERT_TRUE(child.WaitFor("口令："));
  child.Send("123456\x1b");
  ASSERT_TRUE(child.WaitFor("RESULT="));
  ASSERT_TRUE(child.WaitFor("\n"));
  EXPECT_NE(child.out().find("RESULT=2 "), std::string::npos) << child.out();
}

// Offers two records that differ in their CN alone, so the DN printed at the end tells which row
// was taken.
int ChooseCert() {
  platform::ModuleStateGuard state;
  CSelectCertDlg dlg(nullptr);
  for (const char* cn : {"alice", "bob"}) {
    CertRecord rec{};
    rec.certType = 2;
    std::snprintf(rec.strCertDN, sizeof rec.strCertDN, "CN=%s", cn);
    std::strcpy(rec.strCSPname, "Microsoft CSP");
    dlg.m_certs.push_back(rec);
  }
  const auto result = dlg.DoModal();
  std::printf("RESULT=%d DN=[%s]\n", static_cast<int>(result), dlg.m_selected.strCertDN);
  std::fflush(stdout);
  return 0;
}

TEST(TerminalBackend, CertificateListAsNumberedRows) {
  PtyChild child(ChooseCert);
  ASSERT_TRUE(child.WaitFor("选择个人证书"));
  ASSERT_TRUE(child.WaitFor("1  签名证书  alice"));
  ASSERT_TRUE(child.WaitFor("2  签名证书  bob"));
  ASSERT_TRUE(child.WaitFor("Key厂商名称：软证书"));
  ASSERT_TRUE(child.WaitFor("f2 数字证书"));
  ASSERT_TRUE(child.WaitFor("> "));
  child.Send("3\n");  // no such row
  ASSERT_TRUE(child.WaitFor("\a"));
  // Choosing a number only moves the mark and draws the list again; the empty line sent afterwards
  // accepts the marked row.
  child.Send("2\n");
  ASSERT_TRUE(child.WaitFor(" * 2  签名证书  bob"));
  ASSERT_TRUE(child.WaitFor("> "));
  child.Send("\n");
  ASSERT_TRUE(child.WaitFor("RESULT="));
  ASSERT_TRUE(child.WaitFor("\n"));
  EXPECT_NE(child.out().find("RESULT=1 DN=[CN=bob]"), std::string::npos) << child.out();
}

}  // namespace
