/*
 * Drives the PIN dialog with scripted key presses and clicks and checks what DoModal returns,
 * which PIN it leaves behind and which steps the dialog refused. Scripts are queued by dialog
 * resource before DoModal runs, and the record of shown dialogs is read after it returns. Apart
 * from the test that omits it on purpose and the one that opens no dialog, the tests hold a module
 * state guard while the dialog runs, since DoModal fails without it.
 */
#include "frame/input_pin_dlg.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/scripted.h"
#include "platform/win32/module_state.h"
#include "resources/resource.h"

using platform::ui::ModalRun;
using platform::ui::testing::DialogScript;
using platform::ui::testing::ScriptedDialogs;

namespace {

bool OkEnabled(const ModalRun& run) { return run.Control(IDOK)->enabled; }

// Refusals count the steps the dialog did not accept, be it a key past the limit or a press on OK
// while it is disabled. With five characters the OK press is refused, the script then runs out and
// the dialog ends as cancelled.
struct PinCase {
  const char* name;
  std::string typed;
  bool pressOk;       // click OK (else press Enter)
  int result;
  std::string pin;    // m_strPin after an OK
  size_t refusals;
};

// GoogleTest finds this by argument lookup and prints the case name instead of the raw bytes of
// the struct.
void PrintTo(const PinCase& c, std::ostream* os) { *os << c.name; }

class PinDialog : public ::testing::TestWithParam<PinCase> {};

TEST_P(PinDialog, LengthRulesDecideOk) {
  const PinCase& c = GetParam();
  platform::ModuleStateGuard state;
  ScriptedDialogs dialogs;
  // The reference points to the queued script, so the step added below joins the same script and
  // has to be added before DoModal.
  DialogScript& script = dialogs.Next(IDD_INPUT_PIN).Type(IDC_PIN, c.typed);
  if (c.pressOk) {
    script.Click(IDOK);
  } else {
    script.Enter();
  }
  CInputPinDlg dlg(nullptr);
  EXPECT_EQ(dlg.DoModal(), c.result);
  ASSERT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_EQ(dialogs.Shown()[0].refused.size(), c.refusals);
  if (c.result == IDOK) {
    EXPECT_EQ(dlg.m_strPin.str(), c.pin);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PinDialog,
    ::testing::Values(PinCase{"five", "12345", true, IDCANCEL, "", 1},
                      PinCase{"fiveEnter", "12345", false, IDCANCEL, "", 1},
                      PinCase{"six", "123456", true, IDOK, "123456", 0},
                      PinCase{"sixEnter", "abcdef", false, IDOK, "abcdef", 0},
                      PinCase{"sixteen", "0123456789abcdef", true, IDOK, "0123456789abcdef", 0},
                      // The 17th key is refused; the first 16 stand.
                      PinCase{"seventeen", "0123456789abcdefX", true, IDOK, "0123456789abcdef", 1},
                      // Six bytes in three GBK characters are six bytes.
                      PinCase{"gbkSixBytes", "\xC3\xDC\xC2\xEB\xC3\xDC", true, IDOK, "\xC3\xDC\xC2\xEB\xC3\xDC", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// OK must be enabled from six characters on and disabled again when the count drops. The notes are
// taken at 0, 5, 6 and 5 characters; the backspace removes the 6, so typing 7 ends in 123457.
TEST(PinDialogRun, OkFollowsEveryChange) {
  platform::ModuleStateGuard state;
  ScriptedDialogs dialogs;
  std::vector<bool> seen;
  auto note = [&](const ModalRun& run) { seen.push_back(OkEnabled(run)); };
  dialogs.Next(IDD_INPUT_PIN)
      .Check(note)
      .Type(IDC_PIN, "12345")
      .Check(note)
      .Type(IDC_PIN, "6")
      .Check(note)
      .Backspace(IDC_PIN)
      .Check(note)
      .Type(IDC_PIN, "7")
      .Check([](const ModalRun& run) {
        const auto* edit = run.Control(IDC_PIN);
        EXPECT_EQ(edit->text, "123457");
        EXPECT_EQ(edit->passwordChar, '*');
        EXPECT_EQ(edit->limit, 16u);
      })
      .Click(IDOK);
  CInputPinDlg dlg(nullptr);
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_strPin, "123457");
  EXPECT_EQ(seen, (std::vector<bool>{false, false, true, false}));
}

// Each script types a valid PIN first, so the cancel result comes from the way the dialog is left
// and not from the length rule.
TEST(PinDialogRun, EscapeCloseBoxAndCancelDecline) {
  platform::ModuleStateGuard state;
  ScriptedDialogs dialogs;
  dialogs.Next(IDD_INPUT_PIN).Type(IDC_PIN, "123456").Escape();
  dialogs.Next(IDD_INPUT_PIN).Type(IDC_PIN, "123456").CloseBox();
  dialogs.Next(IDD_INPUT_PIN).Type(IDC_PIN, "123456").Click(IDCANCEL);
  dialogs.Next(IDD_INPUT_PIN).Type(IDC_PIN, "123456");  // left open: the script ends
  for (int i = 0; i < 4; ++i) {
    CInputPinDlg dlg(nullptr);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL) << i;
  }
  // A prompt without a script is declined as well.
  CInputPinDlg unscripted(nullptr);
  EXPECT_EQ(unscripted.DoModal(), IDCANCEL);
  // Four scripted prompts and the one without a script make five, so index 4 is the unscripted
  // one.
  EXPECT_EQ(dialogs.Shown().size(), 5u);
  EXPECT_FALSE(dialogs.Shown()[4].scripted);
}

TEST(PinDialogRun, NeedsTheLibrarysModuleState) {
  ScriptedDialogs dialogs;
  dialogs.Next(IDD_INPUT_PIN).Type(IDC_PIN, "123456").Click(IDOK);
  CInputPinDlg dlg(nullptr);
  // No module state guard exists here, so the dialog can't be created. That gives -1, which
  // callers can tell from a user's cancel, and the queued script stays unused.
  EXPECT_EQ(dlg.DoModal(), -1);
  EXPECT_TRUE(dialogs.Shown().empty());
}

TEST(PinDialogRun, RuntimeClass) {
  CInputPinDlg dlg(nullptr);
  EXPECT_STREQ(dlg.GetRuntimeClass()->m_lpszClassName, "CInputPinDlg");
  EXPECT_TRUE(dlg.GetRuntimeClass()->IsDerivedFrom(&CDialogEx::classCDialogEx));
  EXPECT_EQ(dlg.m_strPin, "");
}

}  // namespace
