// The GTK view under a private Xvfb: each dialog is opened by a small
// program (tests/fixtures/dialog_driver.cpp), driven with real input events
// (xdotool) and photographed into build/test-screenshots/.  Skipped when
// Xvfb, xdotool or the view module is not there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>

#include "codecs/hex.h"
#include "platform/ui/dialog_template.h"
#include "support/cert_maker.h"
#include "support/process.h"
#include "support/x_session.h"

using testsupport::Background;
using testsupport::ShellQuote;
using testsupport::TempDir;
using testsupport::XServer;

namespace {

constexpr int kPinCx = 233, kPinCy = 89;       // the PIN dialog, dialog units
constexpr int kSelectCx = 316, kSelectCy = 241;  // the selection dialog

const char* const kHaiTai = "QOVA-HaiTai Cryptographic Service Provider";
const char* const kMicrosoft = "Microsoft Enhanced Cryptographic Provider v1.0";

// Rows of the selection list, in pixels below the list's top (header and
// rows of the view's 9-point font).
constexpr int kListHeader = 24;
constexpr int kListRow = 24;

// The record's serial text (upper-case hexadecimal).
std::string Serial(const std::vector<uint8_t>& bytes) {
  std::string text(bytes.size() * 2 + 1, '\0');
  BytesToHex(text.data(), bytes.data(), static_cast<int>(bytes.size()));
  text.pop_back();
  return text;
}

class GtkView : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string module = KEYSIGN_GTK_MODULE_FILE;
    if (module.empty() || access(module.c_str(), R_OK) != 0) GTEST_SKIP() << "the GTK view is not built";
    if (!testsupport::HaveTool("Xvfb") || !testsupport::HaveTool("xdotool")) {
      GTEST_SKIP() << "Xvfb or xdotool is not installed";
    }
    x_ = std::make_unique<XServer>();
    if (!x_->ok()) GTEST_SKIP() << "Xvfb did not start";
  }

  // The driver on the test display, with GTK's own lasting allocations
  // left out of the leak check of a sanitizer build.
  std::unique_ptr<Background> Launch(const std::string& commandLine) {
    return std::make_unique<Background>("env " + x_->Env() + "KEYSIGN_HOME=" + ShellQuote(home_.path()) +
                                        " LSAN_OPTIONS=suppressions=" KEYSIGN_LSAN_GTK_SUPPRESSIONS
                                        ":print_suppressions=0 " +
                                        commandLine);
  }
  std::unique_ptr<Background> Start(const std::string& args, const std::string& env = "") {
    return Launch(env + " " KEYSIGN_DIALOG_DRIVER " " + args);
  }

  // The dialog's window, with the keyboard focus.
  std::string Window(const Background& driver, const std::string& title) {
    const std::string window = testsupport::WaitForWindow(*x_, driver.pid(), title);
    if (!window.empty()) testsupport::Xdo(*x_, "windowfocus --sync " + window);
    return window;
  }

  // Window pixels of a point given in dialog units of a template of height
  // cy: the client area sits under the title bar, inside a 1-pixel frame.
  std::string At(const std::string& window, int cy, int dluX, int dluY, int dy = 0) {
    const auto size = testsupport::SizeOfWindow(*x_, window);
    const int title = size.height - 2 - platform::ui::DluToPixelsY(cy);
    const int x = 1 + platform::ui::DluToPixelsX(dluX);
    const int y = 1 + title + platform::ui::DluToPixelsY(dluY) + dy;
    return std::to_string(x) + " " + std::to_string(y);
  }

  void Click(const std::string& window, const std::string& where, int times = 1) {
    testsupport::Xdo(*x_, "mousemove --window " + window + " " + where + " click --repeat " +
                              std::to_string(times) + " --delay 120 1");
  }
  void Keys(const std::string& keys) { testsupport::Xdo(*x_, "key --delay 40 " + keys); }
  void Type(const std::string& text) { testsupport::Xdo(*x_, "type --delay 40 " + ShellQuote(text)); }

  void Screenshot(const std::string& window, const std::string& name) {
    if (!testsupport::HaveTool("import")) return;
    testsupport::Xdo(*x_, "sleep 0.3");  // let the last change be drawn
    EXPECT_FALSE(testsupport::SaveScreenshot(*x_, window, name).empty()) << name;
  }

  // The driver's report once it ends.
  std::string Outcome(Background& driver) {
    const auto code = driver.Wait(30);
    EXPECT_TRUE(code.has_value()) << "the dialog did not end";
    EXPECT_EQ(code.value_or(-1), 0);
    return driver.Output();
  }

  // True when the driver is still showing its dialog a moment later.
  bool StillOpen(Background& driver) { return !driver.Wait(1).has_value(); }

  std::unique_ptr<XServer> x_;
  TempDir home_;
};

TEST_F(GtkView, PinDialogTakesTheTypedPinOnceItHasSixCharacters) {
  auto driver = Start("pin");
  const std::string w = Window(*driver, "请输入PIN码");
  ASSERT_FALSE(w.empty());
  Type("12345");
  Screenshot(w, "pin_dialog_five_characters");
  Keys("Return");  // OK is still disabled
  Click(w, At(w, kPinCy, 84, 58));
  EXPECT_TRUE(StillOpen(*driver));
  Type("6");
  Screenshot(w, "pin_dialog");
  Click(w, At(w, kPinCy, 84, 58));  // OK
  EXPECT_EQ(Outcome(*driver), "result=1 pin=123456\ngtk=1\n");
}

TEST_F(GtkView, PinDialogTakesNoSeventeenthCharacter) {
  auto driver = Start("pin");
  const std::string w = Window(*driver, "请输入PIN码");
  ASSERT_FALSE(w.empty());
  Type("0123456789abcdefX");
  Keys("BackSpace BackSpace 9 Return");
  EXPECT_EQ(Outcome(*driver), "result=1 pin=0123456789abcd9\ngtk=1\n");
}

TEST_F(GtkView, PinDialogCancels) {
  struct Way {
    const char* name;
    bool closeBox;
    std::string keys;
  };
  for (const Way& way : {Way{"escape", false, "Escape"}, Way{"cancelButton", false, ""}, Way{"closeBox", true, ""}}) {
    SCOPED_TRACE(way.name);
    auto driver = Start("pin");
    const std::string w = Window(*driver, "请输入PIN码");
    ASSERT_FALSE(w.empty());
    Type("123456");
    if (!way.keys.empty()) {
      Keys(way.keys);
    } else if (way.closeBox) {
      const auto size = testsupport::SizeOfWindow(*x_, w);
      Click(w, std::to_string(size.width - 20) + " 17");
    } else {
      Click(w, At(w, kPinCy, 148, 58));  // 取消
    }
    EXPECT_EQ(Outcome(*driver), "result=2 pin=\ngtk=1\n");
  }
}

class GtkSelectView : public GtkView {
 protected:
  void SetUp() override {
    GtkView::SetUp();
    if (IsSkipped()) return;
    for (int i = 0; i < 2; ++i) {
      testsupport::CertSpec spec;
      spec.subject = {{"C", "CN"}, {"O", "测试单位"}, {"CN", i == 0 ? "张三" : "李四"}};
      spec.serial = SerialOf(i);
      spec.extensions = {{"2.5.29.15", testsupport::KeyUsageValue(0xC0), true}};
      certs_[i] = testsupport::MakeCert(spec);
      files_[i] = home_.File("cert" + std::to_string(i) + ".b64");
      testsupport::WriteFile(files_[i], certs_[i].Base64());
    }
  }

  std::string Args() const {
    return "select " + ShellQuote(files_[0]) + " " + ShellQuote(kHaiTai) + " " + ShellQuote(files_[1]) + " " +
           ShellQuote(kMicrosoft);
  }
  static std::vector<uint8_t> SerialOf(int i) { return {static_cast<uint8_t>(0x1A + i), 0x2B, 0x3C}; }
  static std::string Chosen(int i) { return "result=1 serial=" + Serial(SerialOf(i)) + "\ngtk=1\n"; }
  // The middle of a row of the list.
  std::string Row(const std::string& w, int row) {
    return At(w, kSelectCy, 60, 71, kListHeader + kListRow * row + kListRow / 2);
  }

  testsupport::MadeCert certs_[2];
  std::string files_[2];
};

TEST_F(GtkSelectView, DoubleClickChoosesTheRow) {
  auto driver = Start(Args());
  const std::string w = Window(*driver, "选择个人证书");
  ASSERT_FALSE(w.empty());
  Click(w, Row(w, 1));
  Screenshot(w, "select_cert_dialog");
  Click(w, Row(w, 1), 2);
  EXPECT_EQ(Outcome(*driver), Chosen(1));
}

TEST_F(GtkSelectView, OkTakesTheHighlightedRowAndCancelNothing) {
  {
    auto driver = Start(Args());
    const std::string w = Window(*driver, "选择个人证书");
    ASSERT_FALSE(w.empty());
    Click(w, Row(w, 1));
    Click(w, Row(w, 0));
    Click(w, At(w, kSelectCy, 173, 227));  // 确定
    EXPECT_EQ(Outcome(*driver), Chosen(0));
  }
  for (const char* keys : {"Escape", ""}) {
    auto driver = Start(Args());
    const std::string w = Window(*driver, "选择个人证书");
    ASSERT_FALSE(w.empty());
    if (*keys) {
      Keys(keys);
    } else {
      Click(w, At(w, kSelectCy, 228, 227));  // 取消
    }
    EXPECT_EQ(Outcome(*driver), "result=2 serial=\ngtk=1\n");
  }
}

TEST_F(GtkSelectView, FilterShowsTheSoftCertificatesOnly) {
  auto driver = Start(Args());
  const std::string w = Window(*driver, "选择个人证书");
  ASSERT_FALSE(w.empty());
  Click(w, At(w, kSelectCy, 259, 32));  // the filter: its menu opens over it
  testsupport::Xdo(*x_, "sleep 0.5");
  Click(w, At(w, kSelectCy, 259, 32, 30));  // its second item, "数字证书"
  Screenshot(w, "select_cert_soft_certificates");
  Keys("Return");  // the first row shown, the soft certificate
  EXPECT_EQ(Outcome(*driver), Chosen(1));
}

TEST_F(GtkSelectView, OkWithoutSelectionShowsTheMessageBox) {
  auto driver = Start(Args());
  const std::string w = Window(*driver, "选择个人证书");
  ASSERT_FALSE(w.empty());
  Click(w, Row(w, 3));                   // below the rows: no row is highlighted
  Click(w, At(w, kSelectCy, 173, 227));  // 确定
  const std::string box = Window(*driver, "^keysign$");
  ASSERT_FALSE(box.empty());
  Screenshot(box, "message_box");
  Keys("Return");
  EXPECT_TRUE(StillOpen(*driver));
  Window(*driver, "选择个人证书");
  Click(w, Row(w, 0), 2);
  EXPECT_EQ(Outcome(*driver), Chosen(0));
}

TEST_F(GtkSelectView, ViewShowsTheCertificate) {
  auto driver = Start(Args());
  const std::string w = Window(*driver, "选择个人证书");
  ASSERT_FALSE(w.empty());
  Click(w, At(w, kSelectCy, 283, 227));  // 查看
  const std::string view = Window(*driver, "^证书$");
  ASSERT_FALSE(view.empty());
  Screenshot(view, "certificate_view");
  Keys("Escape");
  EXPECT_TRUE(StillOpen(*driver));
  Window(*driver, "选择个人证书");
  Keys("Escape");
  EXPECT_EQ(Outcome(*driver), "result=2 serial=\ngtk=1\n");
}

TEST_F(GtkSelectView, RefreshReplacesTheListByTheStore) {
  auto driver = Start(Args());
  const std::string w = Window(*driver, "选择个人证书");
  ASSERT_FALSE(w.empty());
  Click(w, At(w, kSelectCy, 259, 49));  // 刷新: the store of the empty home
  Screenshot(w, "select_cert_after_refresh");
  Click(w, Row(w, 0), 2);  // no rows: the message box
  const std::string box = Window(*driver, "^keysign$");
  ASSERT_FALSE(box.empty());
  Keys("Return");
  Window(*driver, "选择个人证书");
  Keys("Escape");
  EXPECT_EQ(Outcome(*driver), "result=2 serial=\ngtk=1\n");
}

TEST_F(GtkView, MessageBoxAndCertificateViewEndWithOk) {
  {
    auto driver = Start("message " + ShellQuote("请选择一个证书!"));
    const std::string w = Window(*driver, "^keysign$");
    ASSERT_FALSE(w.empty());
    Keys("Escape");
    EXPECT_EQ(Outcome(*driver), "result=1\ngtk=1\n");
  }
  testsupport::CertSpec spec;
  spec.subject = {{"CN", "王五"}};
  const std::string file = home_.File("cert.b64");
  testsupport::WriteFile(file, testsupport::MakeCert(spec).Base64());
  auto driver = Start("view " + ShellQuote(file));
  const std::string w = Window(*driver, "^证书$");
  ASSERT_FALSE(w.empty());
  const auto size = testsupport::SizeOfWindow(*x_, w);
  Click(w, std::to_string(size.width - 40) + " " + std::to_string(size.height - 20));  // 确定
  EXPECT_EQ(Outcome(*driver), "result=1\ngtk=1\n");
}

// Without a display, or without the module, GTK is never loaded and the
// dialog ends with Cancel (no terminal either: the driver has none).
TEST_F(GtkView, NoDisplayOrNoModuleFallsBackWithoutGtk) {
  for (const char* env : {"env -u DISPLAY -u WAYLAND_DISPLAY", "KEYSIGN_GTK_MODULE=/nonexistent/libkeysign-gtk.so"}) {
    SCOPED_TRACE(env);
    auto driver = Start("pin", env);
    EXPECT_EQ(Outcome(*driver), "result=2 pin=\ngtk=0\n");
  }
}

// KEYSIGN_GTK_MODULE names the module only by an absolute path to a file
// beside keysign (or in ../lib for a program in bin/) or in the device
// folder: a bare name (which LD_LIBRARY_PATH would find), a relative path
// and a copy elsewhere are not loaded, and the dialog falls back.
TEST_F(GtkView, TheModuleSettingTakesOnlyAnAbsolutePathBesideKeysign) {
  const std::string module = KEYSIGN_GTK_MODULE_FILE;
  const std::string folder = module.substr(0, module.rfind('/'));
  TempDir elsewhere;
  ASSERT_EQ(testsupport::Run("cp " + ShellQuote(module) + " " + ShellQuote(elsewhere.File("libkeysign-gtk.so"))).exitCode, 0);
  const std::string refused[] = {
      "LD_LIBRARY_PATH=" + ShellQuote(folder) + " KEYSIGN_GTK_MODULE=libkeysign-gtk.so",
      "KEYSIGN_GTK_MODULE=../lib/libkeysign-gtk.so",
      "KEYSIGN_GTK_MODULE=" + ShellQuote(elsewhere.File("libkeysign-gtk.so")),
  };
  for (const std::string& env : refused) {
    SCOPED_TRACE(env);
    auto driver = Start("pin", env);
    EXPECT_EQ(Outcome(*driver), "result=2 pin=\ngtk=0\n");
  }
  auto driver = Start("pin", "KEYSIGN_GTK_MODULE=" + ShellQuote(module));
  ASSERT_FALSE(Window(*driver, "请输入PIN码").empty());
  Keys("Escape");
  EXPECT_EQ(Outcome(*driver), "result=2 pin=\ngtk=1\n");
}

// The keysign tool as a user runs it at a desktop: after demo-setup, two
// signature certificates match (the token's SM2 one and the store's RSA
// one), so choose shows the selection window; signing asks for the token's
// PIN in the PIN window.
class GtkToolView : public GtkView {
 protected:
  void SetUp() override {
    GtkView::SetUp();
    if (IsSkipped()) return;
    ASSERT_EQ(testsupport::Run(Tool("demo-setup --user-pin 12345678")).exitCode, 0);
  }
  std::string Tool(const std::string& args) const {
    return "KEYSIGN_HOME=" + ShellQuote(home_.path()) + " " KEYSIGN_CLI " " + args;
  }
};

TEST_F(GtkToolView, ChooseShowsTheMatchesAndTakesTheOnePickedWithTheMouse) {
  // The serial of the second candidate, as the tool lists them.
  const std::string listed = testsupport::Run(Tool("certs --type SC")).out;
  const size_t second = listed.find("serial: ", listed.find("2."));
  ASSERT_NE(second, std::string::npos) << listed;
  const std::string serial = listed.substr(second, listed.find(',', second) - second);

  auto tool = Launch(KEYSIGN_CLI " choose --type SC");
  const std::string w = Window(*tool, "选择个人证书");
  ASSERT_FALSE(w.empty());
  Screenshot(w, "keysign_choose");
  Click(w, At(w, kSelectCy, 60, 71, kListHeader + kListRow + kListRow / 2), 2);
  const std::string out = Outcome(*tool);
  EXPECT_NE(out.find(serial + ","), std::string::npos) << out;
}

TEST_F(GtkToolView, SigningAsksForThePinInItsWindow) {
  const std::string dn = "--dn " + ShellQuote("CN=keysign demo user,O=keysign demo,C=CN") + " --text hello";
  {
    auto tool = Launch(KEYSIGN_CLI " sm2 sign " + dn);
    const std::string w = Window(*tool, "请输入PIN码");
    ASSERT_FALSE(w.empty());
    Type("12345678");
    Keys("Return");
    const std::string signature = Outcome(*tool);
    EXPECT_GT(signature.size(), 80u) << signature;
  }
  auto tool = Launch(KEYSIGN_CLI " sm2 sign " + dn);
  const std::string w = Window(*tool, "请输入PIN码");
  ASSERT_FALSE(w.empty());
  Keys("Escape");
  const auto code = tool->Wait(30);
  ASSERT_TRUE(code.has_value());
  EXPECT_NE(*code, 0) << "a declined PIN signs nothing";
}

}  // namespace
