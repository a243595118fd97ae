// Scripted dialog answers for tests: the test hook of the dialog model.
//
//   #include "platform/ui/scripted.h"
//   #include "resources/resource.h"
//
//   platform::ui::testing::ScriptedDialogs dialogs;  // in force for its scope
//   dialogs.Next(IDD_INPUT_PIN).Type(IDC_PIN, "123456").Click(IDOK);
//   dialogs.Next(IDD_SELECT_CERT).ChooseItem(IDC_CERT_FILTER, 1).DoubleClickRow(IDC_CERT_LIST, 0);
//   ... run the code that shows the dialogs (inside a platform::ModuleStateGuard,
//       as the library's own callers switch, or the template is not found) ...
//   EXPECT_EQ(dialogs.Shown().size(), 2u);       // each run: template, result, refusals
//   EXPECT_EQ(dialogs.MessageBoxes()[0], ...);   // texts (GBK) of the message boxes
//
// Each modal dialog takes the next script in order.  A script runs after the
// dialog's initialisation; its steps act as the user would, so a click on a
// disabled button, a row that is not there or a character past the edit's
// limit is refused (and noted in Shown().back().refused).  A dialog that is
// still open when its script ends, a dialog without a script, and one whose
// template is not the script's, end with IDCANCEL.  Check steps look at the
// dialog mid-run.  Message boxes answer IDOK; certificate views are kept.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/backend.h"
#include "platform/ui/dialog.h"

namespace platform::ui::testing {

class DialogScript {
 public:
  explicit DialogScript(int templateId) : templateId_(templateId) {}
  DialogScript& Type(int id, std::string ansi);
  DialogScript& Backspace(int id, int times = 1);
  DialogScript& Click(int id);
  DialogScript& Enter();
  DialogScript& Escape();
  DialogScript& CloseBox();
  DialogScript& SelectRow(int listId, int row);
  DialogScript& DoubleClickRow(int listId, int row);
  DialogScript& ChooseItem(int comboId, int index);
  DialogScript& Check(std::function<void(const ModalRun&)> check);

 private:
  friend class ScriptedDialogs;
  struct Step {
    std::string name;
    std::function<bool(ModalRun&)> act;
  };
  DialogScript& Add(std::string name, std::function<bool(ModalRun&)> act);
  int templateId_;
  std::vector<Step> steps_;
};

class ScriptedDialogs final : public DialogBackend {
 public:
  struct Run {
    int templateId;
    int result;                        // IDOK, IDCANCEL, ...
    bool scripted;                     // a script of that template ran
    std::vector<std::string> refused;  // names of the refused steps
  };

  ScriptedDialogs();
  ~ScriptedDialogs() override;
  ScriptedDialogs(const ScriptedDialogs&) = delete;
  ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

  // The script of the next dialog that has none yet.
  DialogScript& Next(int templateId);

  const std::vector<Run>& Shown() const { return shown_; }
  const std::vector<std::string>& MessageBoxes() const { return messageBoxes_; }
  const std::vector<std::vector<BYTE>>& ViewedCertificates() const { return viewed_; }

  void RunModal(ModalRun& run) override;
  int MessageBox(const std::string& text, const std::string& caption, UINT type) override;
  bool ViewCertificate(const BYTE* der, size_t size) override;

 private:
  std::deque<DialogScript> scripts_;
  size_t nextScript_ = 0;
  std::vector<Run> shown_;
  std::vector<std::string> messageBoxes_;
  std::vector<std::vector<BYTE>> viewed_;
};

}  // namespace platform::ui::testing
