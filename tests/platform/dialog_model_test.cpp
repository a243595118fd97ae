// The dialog model: templates and bitmaps of the library, backend choice,
// the headless default, and the controls' notifications.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>

#include "frame/input_pin_dlg.h"
#include "platform/ui/backend.h"
#include "platform/ui/dialog.h"
#include "platform/ui/message_box.h"
#include "platform/ui/scripted.h"
#include "platform/win32/module_state.h"
#include "resources/resource.h"
#include "support/process.h"

using namespace platform::ui;
using testsupport::Gbk;

namespace {

// The same lookups run before and after the guard, so the first two must stay above it: outside
// the library's state they find nothing.
TEST(DialogResources, TemplatesOnlyInTheLibrarysState) {
  EXPECT_EQ(FindDialogTemplate(IDD_SELECT_CERT), nullptr);
  EXPECT_FALSE(LoadBitmapResource(IDB_BANNER));
  platform::ModuleStateGuard state;
  const DialogTemplate* select = FindDialogTemplate(IDD_SELECT_CERT);
  ASSERT_NE(select, nullptr);
  EXPECT_EQ(select->style, 0x80C800C2u);
  // Resource texts are held as GBK bytes, so the expected literals are converted before the
  // comparison.
  EXPECT_EQ(std::string(select->caption), Gbk("选择个人证书"));
  EXPECT_EQ(select->cx, 316);
  EXPECT_EQ(select->cy, 241);
  ASSERT_EQ(select->controls.size(), 10u);
  EXPECT_EQ(select->controls[3].id, IDC_CERT_LIST);
  EXPECT_EQ(select->controls[3].rect.cy, 119);
  ASSERT_EQ(select->initItems.size(), 2u);
  EXPECT_EQ(std::string(select->initItems[0].text), Gbk("Key证书"));
  EXPECT_EQ(std::string(select->initItems[1].text), Gbk("数字证书"));

  const DialogTemplate* pin = FindDialogTemplate(IDD_INPUT_PIN);
  ASSERT_NE(pin, nullptr);
  EXPECT_EQ(std::string(pin->caption), Gbk("请输入PIN码："));
  // Masking with the flag and comparing with the flag tests that one style and ignores the others.
  EXPECT_EQ(pin->controls[1].style & ES_PASSWORD, ES_PASSWORD);
  EXPECT_EQ(pin->controls[2].style & WS_DISABLED, WS_DISABLED);
  // An unknown id gives null inside the library's state as well.
  EXPECT_EQ(FindDialogTemplate(4242), nullptr);
}

TEST(DialogResources, BitmapsHaveTheirSizes) {
  platform::ModuleStateGuard state;
  auto banner = LoadBitmapResource(IDB_BANNER);
  ASSERT_TRUE(banner);
  EXPECT_EQ(banner->width, 294);
  EXPECT_EQ(banner->height, 70);
  auto icon = LoadBitmapResource(IDB_CERT_ICON);
  ASSERT_TRUE(icon);
  EXPECT_EQ(icon->width, 16);
  EXPECT_EQ(icon->height, 16);
  // Black is the icon's transparent colour: its corners are black, its
  // middle is not.
  EXPECT_EQ(icon->rgb[0] | icon->rgb[1] | icon->rgb[2], 0);
  // Row 8, column 6 of a 16-pixel-wide image with three bytes per pixel: (8 * 16 + 6) * 3 = 402.
  const size_t middle = (8 * 16 + 6) * 3;
  // The OR of the three channels is zero only when all of them are, so any colour other than black
  // passes.
  EXPECT_NE(icon->rgb[middle] | icon->rgb[middle + 1] | icon->rgb[middle + 2], 0);
}

// Each case alters a copy of a real bitmap that decodes, so a refusal comes from that one change.
TEST(DialogResources, BmpDecoderRefusesWhatItCannotRead) {
  platform::ModuleStateGuard state;
  auto bytes = LibraryBitmapBytes(IDB_CERT_ICON);
  ASSERT_TRUE(bytes);
  std::vector<BYTE> bmp(bytes->data, bytes->data + bytes->size);
  EXPECT_TRUE(DecodeBmp(bmp.data(), bmp.size()));
  EXPECT_FALSE(DecodeBmp(bmp.data(), bmp.size() - 1));  // pixels cut short
  // Shorter than the 14-byte file header and the 40-byte info header that begin an ordinary BMP.
  EXPECT_FALSE(DecodeBmp(bmp.data(), 20));
  auto wrongDepth = bmp;
  // Byte 28 is the low byte of the bits-per-pixel field.
  wrongDepth[28] = 8;
  EXPECT_FALSE(DecodeBmp(wrongDepth.data(), wrongDepth.size()));
  auto huge = bmp;
  // Bytes 22 to 25 are the height, low byte first, here 0x7FFFFFFF rows. At 48 bytes a row, the
  // size of the pixels no longer fits in 32 bits, so a size worked out in 32 bits would wrap
  // round.
  huge[22] = 0xFF, huge[23] = 0xFF, huge[24] = 0xFF, huge[25] = 0x7F;
  EXPECT_FALSE(DecodeBmp(huge.data(), huge.size()));
}

// A display counts only when view is true as well. With a display and a terminal but no view the
// terminal is chosen, and with a display alone and no view the result is headless.
TEST(DialogBackends, ChoiceIsDisplayTerminalHeadless) {
  struct Case {
    bool display, terminal, view;
    BackendKind kind;
  } cases[] = {
      {true, true, true, BackendKind::kDisplay},     {true, false, true, BackendKind::kDisplay},
      {true, true, false, BackendKind::kTerminal},   {false, true, true, BackendKind::kTerminal},
      {false, false, true, BackendKind::kHeadless},  {true, false, false, BackendKind::kHeadless},
      {false, false, false, BackendKind::kHeadless},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChooseBackendKind(Surroundings{c.display, c.terminal}, c.view), c.kind)
        << c.display << c.terminal << c.view;
  }
}

// In a new session without a terminal or a display, a dialog ends with
// Cancel and a message box shows nothing.
TEST(DialogBackends, HeadlessCancels) {
  // The child gives up its terminal and its display variables; doing that in the test process
  // would change the surroundings of the tests that follow.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Leaves the controlling terminal. It works because a freshly forked child is not a process
    // group leader, for which setsid would fail.
    setsid();
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    platform::ModuleStateGuard state;
    const Surroundings around = ProbeSurroundings();
    CInputPinDlg dlg(nullptr);
    // The order matters: the dialog opens only once the probe has found neither terminal nor
    // display. Otherwise it could wait for a user.
    const bool ok = !around.terminal && !around.display && dlg.DoModal() == IDCANCEL && AfxMessageBox("x") == 0;
    // Leaves without running the exit handlers or flushing the buffers inherited from the test
    // process. The exit status is all that the parent learns.
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child killed by a signal has no exit status, so this comes before WEXITSTATUS.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(DialogBackends, ScriptedBackendGoesFirst) {
  auto* before = &CurrentBackend();
  {
    platform::ui::testing::ScriptedDialogs dialogs;
    EXPECT_EQ(&CurrentBackend(), &dialogs);
    // Without a scripted answer the box returns IDOK, unlike the headless backend's 0.
    EXPECT_EQ(AfxMessageBox("hello"), IDOK);
    EXPECT_EQ(dialogs.MessageBoxes(), std::vector<std::string>{"hello"});
  }
  // The scripted backend is in force only during its own lifetime; after the block the earlier one
  // is current again.
  EXPECT_EQ(&CurrentBackend(), before);
}

// A dialog of the selection template with handlers that log what reaches
// them, to see the notifications the controls raise.
class Probe : public CDialogEx {
 public:
  Probe() : CDialogEx(IDD_SELECT_CERT, nullptr) {}
  std::vector<std::string> log;
  CListCtrl list;
  CComboBox combo;

 protected:
  const MessageMap* GetMessageMap() const override {
    // Static, because the function returns its address. The first member links to the base class's
    // map.
    static const MessageMap map{CDialogEx::GetMessageMap(),
                                {
                                    OnNotify<Probe, &Probe::OnItemChanged>(LVN_ITEMCHANGED, IDC_CERT_LIST),
                                    OnNotify<Probe, &Probe::OnDblClk>(NM_DBLCLK, IDC_CERT_LIST),
                                    OnCommand<Probe, &Probe::OnFilter>(CBN_SELCHANGE, IDC_CERT_FILTER),
                                    OnCommand<Probe, &Probe::OnRefresh>(BN_CLICKED, IDC_REFRESH),
                                }};
    return &map;
  }
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Control(pDX, IDC_CERT_LIST, list);
    DDX_Control(pDX, IDC_CERT_FILTER, combo);
  }
  BOOL OnInitDialog() override {
    // Comes first: list must be bound to its control through DoDataExchange before columns and
    // rows can be added.
    CDialogEx::OnInitDialog();
    list.InsertColumn(0, "a", LVCFMT_CENTER, 10, 0);
    for (int i = 0; i < 3; ++i) list.InsertItem(i, std::to_string(i).c_str(), 0);
    // Raises a notification during initialisation already, which is the first entry in the log.
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    return TRUE;
  }
  void OnItemChanged(NMHDR* header, LRESULT* result) {
    const auto* nm = reinterpret_cast<const NMLISTVIEW*>(header);
    // The sign tells whether the row is selected in its new state: "changed 2+" for a row gaining
    // the selection, "changed 2-" for one losing it.
    log.push_back("changed " + std::to_string(nm->iItem) + ((nm->uNewState & LVIS_SELECTED) ? "+" : "-"));
    *result = 0;
  }
  void OnDblClk(NMHDR* header, LRESULT*) {
    log.push_back("dblclk " + std::to_string(reinterpret_cast<const NMITEMACTIVATE*>(header)->iItem));
  }
  void OnFilter() { log.push_back("filter " + std::to_string(combo.GetCurSel())); }
  void OnRefresh() { log.push_back("refresh"); }
};

TEST(DialogControls, NotificationsReachTheMessageMap) {
  platform::ModuleStateGuard state;
  platform::ui::testing::ScriptedDialogs dialogs;
  // The steps are queued here and run in this order once DoModal is called.
  dialogs.Next(IDD_SELECT_CERT)
      .Check([](const ModalRun& run) {
        EXPECT_EQ(run.Control(IDC_CERT_FILTER)->items.size(), 2u);
        EXPECT_EQ(run.Control(IDC_CERT_FILTER)->curSel, -1);
        EXPECT_TRUE(run.Controls()[7].bitmap);  // the banner
      })
      .SelectRow(IDC_CERT_LIST, 2)
      .SelectRow(IDC_CERT_LIST, 3)  // no such row
      .ChooseItem(IDC_CERT_FILTER, 1)
      .ChooseItem(IDC_CERT_FILTER, 2)  // no such item
      .Click(IDC_REFRESH)
      .Click(-1)  // a group box is not a button to click
      .DoubleClickRow(IDC_CERT_LIST, -1);
  Probe probe;
  // No step closes the dialog, so the run ends with Cancel when the script is used up.
  EXPECT_EQ(probe.DoModal(), IDCANCEL);
  // Row 0 was selected in OnInitDialog. Selecting row 2 first clears row 0, then sets row 2. The
  // double click on no row clears row 2 and still arrives, with index -1. Refused steps leave no
  // entry.
  EXPECT_EQ(probe.log, (std::vector<std::string>{"changed 0+", "changed 0-", "changed 2+", "filter 1", "refresh",
                                                 "changed 2-", "dblclk -1"}));
  // A step that cannot be carried out is noted and the script goes on with the next one.
  EXPECT_EQ(dialogs.Shown()[0].refused,
            (std::vector<std::string>{"SelectRow(3)", "ChooseItem(2)", "Click(-1)"}));
  // After the run the controls are gone.
  EXPECT_EQ(probe.list.GetItemCount(), 0);
  EXPECT_EQ(probe.GetDlgItem(IDOK), nullptr);
}

TEST(DialogControls, ListWidthFromDialogUnits) {
  platform::ModuleStateGuard state;
  platform::ui::testing::ScriptedDialogs dialogs;
  RECT rect{};
  Probe probe;
  // The rectangle is read from inside the run, because the controls exist only while the dialog is
  // shown.
  dialogs.Next(IDD_SELECT_CERT).Check([&](const ModalRun&) { probe.list.GetClientRect(&rect); });
  probe.DoModal();
  // 302 and 119 are the list's size in dialog units; the client area is 4 pixels smaller each way
  // once converted.
  EXPECT_EQ(rect.right, DluToPixelsX(302) - 4);
  EXPECT_EQ(rect.bottom, DluToPixelsY(119) - 4);
}

}  // namespace
