// Modal dialogs of the dialog model.  DoModal finds the template (in the
// current module state), makes the controls and hands the running dialog
// to the backend of the surroundings (platform/ui/backend.h), which shows
// it and feeds the user's actions back as notifications through the
// dialog's message map.  The dialog's code is the same whatever shows it.
#pragma once

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/controls.h"

class CDialog;
namespace platform::ui {
class ModalRun;
}

// The data exchange of one UpdateData call.
struct CDataExchange {
  BOOL m_bSaveAndValidate;
  CDialog* m_pDlgWnd;
  int m_idLastControl = 0;
  bool failed = false;
  // Marks the exchange failed (the framework's exception, as a flag).
  void Fail() { failed = true; }
};

// The text of an edit to and from a string.
void DDX_Text(CDataExchange* pDX, int id, CString& value);
// After DDX_Text: limits the control (loading) or refuses a longer text
// (saving, with a message box).
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int maxChars);
// Binds a window object to a control.
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);

class CDialog : public CWnd, public platform::ui::ControlHost {
 public:
  CDialog(UINT templateId, CWnd* parent);
  const CRuntimeClass* GetRuntimeClass() const override;
  static const CRuntimeClass classCDialog;

  // IDOK, IDCANCEL (also when nothing can show the dialog) or the value
  // given to EndDialog; -1 when the template is not found.
  virtual INT_PTR DoModal();
  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  void EndDialog(int result);
  BOOL UpdateData(BOOL saveAndValidate = TRUE);
  // The window of a control (NULL when the template has no such id).
  CWnd* GetDlgItem(int id);

  UINT TemplateId() const { return templateId_; }
  // Sends a notification to the dialog as a control would.
  LRESULT SendNotify(UINT code, int id, NMHDR* header) override;
  // The live control with that id, or NULL while not running.
  platform::ui::ControlState* ControlById(int id) override;

 protected:
  virtual void DoDataExchange(CDataExchange* pDX);
  const MessageMap* GetMessageMap() const override;

 private:
  friend class platform::ui::ModalRun;
  UINT templateId_;
  CWnd* parent_;
  bool running_ = false;
  bool ended_ = false;
  int result_ = IDCANCEL;
  std::vector<platform::ui::ControlState> controls_;
  std::deque<CWnd> items_;  // windows handed out by GetDlgItem
};

class CDialogEx : public CDialog {
 public:
  using CDialog::CDialog;
  const CRuntimeClass* GetRuntimeClass() const override;
  static const CRuntimeClass classCDialogEx;

 protected:
  const MessageMap* GetMessageMap() const override;
};

namespace platform::ui {

// A dialog during its modal run, as a backend sees it: the template, the
// controls' state, and the user's actions.  An action answers false when
// the dialog would not take it (no such control, a disabled one, a text
// past the edit's limit, a row that is not there, a dialog that ended).
// The operations are virtual so that a view module loaded at run time
// reaches them through the object alone, without the library's symbols.
class ModalRun {
 public:
  ModalRun(CDialog& dialog, const DialogTemplate& tmpl);
  virtual ~ModalRun();
  ModalRun(const ModalRun&) = delete;
  ModalRun& operator=(const ModalRun&) = delete;

  const DialogTemplate& Template() const { return tmpl_; }
  // Makes the controls and runs the dialog's initialisation.
  virtual void Start();
  bool Started() const { return dialog_.running_ || dialog_.ended_; }
  bool Ended() const { return dialog_.ended_; }
  int Result() const { return dialog_.result_; }

  const std::vector<ControlState>& Controls() const { return dialog_.controls_; }
  virtual const ControlState* Control(int id) const;
  // The id of the enabled default push button, or 0.
  virtual int DefaultButton() const;

  // Keys typed into an edit, one character at a time (each character that
  // fits raises EN_CHANGE); false when any character was refused.
  virtual bool Type(int id, std::string_view ansi);
  virtual bool Backspace(int id);
  virtual bool Click(int id);
  virtual bool PressEnter();   // the default button
  virtual bool PressEscape();  // IDCANCEL
  virtual bool CloseBox();     // IDCANCEL
  // A click on a row of a list (-1: on no row, which clears the selection).
  virtual bool SelectRow(int id, int row);
  virtual bool DoubleClickRow(int id, int row);
  virtual bool ChooseItem(int id, int index);

 private:
  bool Live(int id, ControlKind kind, ControlState** out);
  CDialog& dialog_;
  const DialogTemplate& tmpl_;
};

}  // namespace platform::ui
