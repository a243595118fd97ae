/*
 * Plays prepared scripts against dialogs in place of a user. The DialogScript methods only store
 * named steps; RunModal later starts the dialog and performs them on its ModalRun, noting the
 * names of refused steps. Scripts are used in the order of the Next calls, and results, message
 * texts and certificates are collected for the test to read.
 */
#include "platform/ui/scripted.h"

namespace platform::ui::testing {

DialogScript& DialogScript::Add(std::string name, std::function<bool(ModalRun&)> act) {
  steps_.push_back(Step{std::move(name), std::move(act)});
  return *this;
}

DialogScript& DialogScript::Type(int id, std::string ansi) {
  const std::string name = "Type(" + std::to_string(id) + ", \"" + ansi + "\")";
  return Add(name, [id, ansi](ModalRun& run) { return run.Type(id, ansi); });
}

DialogScript& DialogScript::Backspace(int id, int times) {
  return Add("Backspace(" + std::to_string(id) + ")", [id, times](ModalRun& run) {
    bool all = true;
    // The call stands before && so that the remaining presses still happen after a refused one.
    for (int i = 0; i < times; ++i) all = run.Backspace(id) && all;
    return all;
  });
}

DialogScript& DialogScript::Click(int id) {
  return Add("Click(" + std::to_string(id) + ")", [id](ModalRun& run) { return run.Click(id); });
}

DialogScript& DialogScript::Enter() {
  return Add("Enter", [](ModalRun& run) { return run.PressEnter(); });
}

DialogScript& DialogScript::Escape() {
  return Add("Escape", [](ModalRun& run) { return run.PressEscape(); });
}

DialogScript& DialogScript::CloseBox() {
  return Add("CloseBox", [](ModalRun& run) { return run.CloseBox(); });
}

DialogScript& DialogScript::SelectRow(int listId, int row) {
  return Add("SelectRow(" + std::to_string(row) + ")",
             [listId, row](ModalRun& run) { return run.SelectRow(listId, row); });
}

DialogScript& DialogScript::DoubleClickRow(int listId, int row) {
  return Add("DoubleClickRow(" + std::to_string(row) + ")",
             [listId, row](ModalRun& run) { return run.DoubleClickRow(listId, row); });
}

DialogScript& DialogScript::ChooseItem(int comboId, int index) {
  return Add("ChooseItem(" + std::to_string(index) + ")",
             [comboId, index](ModalRun& run) { return run.ChooseItem(comboId, index); });
}

DialogScript& DialogScript::Check(std::function<void(const ModalRun&)> check) {
  return Add("Check", [check = std::move(check)](ModalRun& run) {
    check(run);
    return true;
  });
}

ScriptedDialogs::ScriptedDialogs() { SetBackendOverride(this); }

ScriptedDialogs::~ScriptedDialogs() { SetBackendOverride(nullptr); }

// The deque keeps this reference valid while further scripts are added, so a test may go on
// extending an earlier one.
DialogScript& ScriptedDialogs::Next(int templateId) { return scripts_.emplace_back(templateId); }

void ScriptedDialogs::RunModal(ModalRun& run) {
  Run record{run.Template().id, IDCANCEL, false, {}};
  const DialogScript* script = nextScript_ < scripts_.size() ? &scripts_[nextScript_] : nullptr;
  // Advanced before the steps run, so a dialog opened by a step takes the following script. A
  // script for another template is used up too.
  if (script) ++nextScript_;
  // Without a matching script the dialog is never started, so its OnInitDialog does not run.
  if (script && script->templateId_ == run.Template().id) {
    record.scripted = true;
    run.Start();
    for (const auto& step : script->steps_) {
      // Steps left over after the dialog has ended are skipped and not listed as refused.
      if (run.Ended()) break;
      if (!step.act(run)) record.refused.push_back(step.name);
    }
  }
  record.result = run.Ended() ? run.Result() : IDCANCEL;
  // Stored when the run is over, so a dialog opened by a step is listed before the one that opened
  // it.
  shown_.push_back(std::move(record));
}

int ScriptedDialogs::MessageBox(const std::string& text, const std::string&, UINT) {
  messageBoxes_.push_back(text);
  return IDOK;
}

bool ScriptedDialogs::ViewCertificate(const BYTE* der, size_t size) {
  viewed_.emplace_back(der, der + size);
  return true;
}

}  // namespace platform::ui::testing
