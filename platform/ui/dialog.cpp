/*
 * Runs modal dialogs on control states held in memory: CDialog owns the states, and ModalRun turns
 * a backend's user actions into state changes and notifications. DoModal hands a ModalRun to the
 * backend, which has to call Start before an action can take effect. An action on a control first
 * passes Live, and its notification goes through SendNotify to the dialog's message map. Handlers
 * end the dialog with EndDialog, which just sets flags, so the backend must watch Ended to know
 * when to return.
 */
#include "platform/ui/dialog.h"

#include <openssl/crypto.h>

#include "platform/ui/backend.h"
#include "platform/ui/message_box.h"

using platform::ui::ControlKind;
using platform::ui::ControlState;

void DDX_Text(CDataExchange* pDX, int id, CString& value) {
  // Kept for a DDV_MaxChars that follows, which takes no id and finds its edit through this one.
  pDX->m_idLastControl = id;
  CWnd* control = pDX->m_pDlgWnd->GetDlgItem(id);
  // After a failure the later fields are skipped, so their strings keep the values they had.
  if (!control || pDX->failed) return;
  if (pDX->m_bSaveAndValidate) {
    control->GetWindowText(value);
  } else {
    control->SetWindowText(value);
  }
}

void DDV_MaxChars(CDataExchange* pDX, const CString& value, int maxChars) {
  if (pDX->failed) return;
  if (pDX->m_bSaveAndValidate) {
    // A text of exactly maxChars passes: with 8, a length of 8 is accepted and 9 fails the
    // exchange.
    if (value.GetLength() > maxChars) {
      CString text;
      text.Format("请输入不超过 %d 个字符。", maxChars);
      AfxMessageBox(text, MB_ICONWARNING);
      pDX->Fail();
    }
    return;
  }
  CEdit edit;
  edit.Attach(pDX->m_pDlgWnd, pDX->m_idLastControl);
  edit.LimitText(maxChars);
}

void DDX_Control(CDataExchange* pDX, int id, CWnd& control) { control.Attach(pDX->m_pDlgWnd, id); }

const CRuntimeClass CDialog::classCDialog = {"CDialog", &CWnd::classCWnd};
const CRuntimeClass* CDialog::GetRuntimeClass() const { return &classCDialog; }

CDialog::CDialog(UINT templateId, CWnd* parent) : templateId_(templateId), parent_(parent) {}

const MessageMap* CDialog::GetMessageMap() const {
  static const MessageMap map{CCmdTarget::GetMessageMap(),
                              {
                                  OnCommand<CDialog, &CDialog::OnOK>(BN_CLICKED, IDOK),
                                  OnCommand<CDialog, &CDialog::OnCancel>(BN_CLICKED, IDCANCEL),
                              }};
  return &map;
}

INT_PTR CDialog::DoModal() {
  const platform::ui::DialogTemplate* tmpl = platform::ui::FindDialogTemplate(static_cast<int>(templateId_));
  // The controls and flags belong to a single run, so a nested DoModal on the same object is
  // turned away.
  if (!tmpl || running_) return -1;
  ended_ = false;
  // Stands until EndDialog replaces it, so a backend that returns without starting or ending the
  // dialog counts as a cancel.
  result_ = IDCANCEL;
  {
    // The inner block destroys the run, and with it the controls, before ended_ is reset and the
    // result returned.
    platform::ui::ModalRun run(*this, *tmpl);
    platform::ui::CurrentBackend().RunModal(run);
    if (!ended_) result_ = IDCANCEL;
  }
  ended_ = false;
  return result_;
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  // A failed validation leaves the dialog open for the user to correct the entry.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

// The controls stay readable after this, since running_ holds until the ModalRun is destroyed; a
// second call replaces the result.
void CDialog::EndDialog(int result) {
  if (!running_) return;
  ended_ = true;
  result_ = result;
}

BOOL CDialog::UpdateData(BOOL saveAndValidate) {
  if (!running_) return FALSE;
  CDataExchange dx{saveAndValidate, this};
  DoDataExchange(&dx);
  return !dx.failed;
}

void CDialog::DoDataExchange(CDataExchange*) {}

CWnd* CDialog::GetDlgItem(int id) {
  if (!ControlById(id)) return nullptr;
  for (CWnd& item : items_) {
    if (item.GetDlgCtrlID() == id) return &item;
  }
  // A deque keeps the addresses of its elements when it grows at the end, so window pointers
  // handed out earlier stay valid. Each id gets one window, reused by later calls.
  items_.emplace_back().Attach(this, id);
  return &items_.back();
}

LRESULT CDialog::SendNotify(UINT code, int id, NMHDR* header) {
  LRESULT result = 0;
  if (running_) Dispatch(code, id, header, &result);
  return result;
}

ControlState* CDialog::ControlById(int id) {
  // Several controls may carry -1, so a search for it would hit an arbitrary one.
  if (!running_ || id == -1) return nullptr;
  for (ControlState& control : controls_) {
    if (control.id == id) return &control;
  }
  return nullptr;
}

const CRuntimeClass CDialogEx::classCDialogEx = {"CDialogEx", &CDialog::classCDialog};
const CRuntimeClass* CDialogEx::GetRuntimeClass() const { return &classCDialogEx; }
const MessageMap* CDialogEx::GetMessageMap() const {
  static const MessageMap map{CDialog::GetMessageMap(), {}};
  return &map;
}

namespace platform::ui {
namespace {

// Length in bytes of the character at a position: 2 for a lead byte from 0x81 to 0xFE, else 1. A
// lead byte that ends the text counts as 1, so a scan cannot step past the end.
size_t CharLength(const std::string& text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  return (lead >= 0x81 && lead <= 0xFE && at + 1 < text.size()) ? 2 : 1;
}

}  // namespace

ModalRun::ModalRun(CDialog& dialog, const DialogTemplate& tmpl) : dialog_(dialog), tmpl_(tmpl) {}

ModalRun::~ModalRun() {
  dialog_.running_ = false;
  // What was typed into a password edit does not stay behind in freed memory.
  for (ControlState& c : dialog_.controls_) {
    if (!c.passwordChar) continue;
    // Growing to the capacity does not reallocate; it brings the bytes past the current length,
    // such as those cut off by Backspace, into the range wiped next.
    c.text.resize(c.text.capacity());
    OPENSSL_cleanse(c.text.data(), c.text.size());
  }
  dialog_.controls_.clear();
}

void ModalRun::Start() {
  // Also true once the dialog has ended, so a repeated call neither rebuilds the controls nor runs
  // OnInitDialog again.
  if (Started()) return;
  auto& controls = dialog_.controls_;
  // Controls are added only here, so pointers from ControlById hold until the run is destroyed.
  controls.reserve(tmpl_.controls.size());
  for (const ControlTemplate& c : tmpl_.controls) {
    ControlState state;
    state.tmpl = &c;
    state.id = c.id;
    state.kind = c.kind;
    state.style = c.style;
    state.text = c.text ? c.text : "";
    state.enabled = (c.style & WS_DISABLED) == 0;
    if (c.kind == ControlKind::kEdit && (c.style & ES_PASSWORD)) state.passwordChar = '*';
    if (c.kind == ControlKind::kStatic && (c.style & 0xF) == SS_BITMAP) state.bitmap = LoadBitmapResource(c.bitmap);
    for (const ComboInitItem& item : tmpl_.initItems) {
      if (item.controlId == c.id && c.kind == ControlKind::kComboBox) state.items.emplace_back(item.text);
    }
    controls.push_back(std::move(state));
  }
  // Must precede OnInitDialog: while running_ is false, UpdateData fails, GetDlgItem finds nothing
  // and SendNotify dispatches nothing.
  dialog_.running_ = true;
  dialog_.OnInitDialog();
}

const ControlState* ModalRun::Control(int id) const { return dialog_.ControlById(id); }

int ModalRun::DefaultButton() const {
  for (const ControlState& c : Controls()) {
    // The first default button decides: if it is disabled the answer is 0, and no later button is
    // tried.
    if (c.IsPushButton() && (c.style & BS_TYPEMASK) == BS_DEFPUSHBUTTON) return c.enabled ? c.id : 0;
  }
  return 0;
}

bool ModalRun::Live(int id, ControlKind kind, ControlState** out) {
  ControlState* c = Ended() ? nullptr : dialog_.ControlById(id);
  if (!c || c->kind != kind || !c->enabled) return false;
  *out = c;
  return true;
}

bool ModalRun::Type(int id, std::string_view ansi) {
  const std::string keys(ansi);
  bool allTaken = true;
  for (size_t at = 0; at < keys.size();) {
    const size_t n = CharLength(keys, at);
    ControlState* c = nullptr;
    // Looked up again for each character, because the EN_CHANGE handler may have disabled the edit
    // or ended the dialog; the remaining keys are then dropped.
    if (!Live(id, ControlKind::kEdit, &c)) return false;
    // A limit of 0 means none. With a limit of 5 and 4 bytes present, a two-byte character is
    // refused, yet a single-byte one after it still fits.
    if (c->limit && c->text.size() + n > c->limit) {
      allTaken = false;
    } else {
      c->text.append(keys, at, n);
      dialog_.SendNotify(EN_CHANGE, id, nullptr);
    }
    at += n;
  }
  return allTaken;
}

bool ModalRun::Backspace(int id) {
  ControlState* c = nullptr;
  if (!Live(id, ControlKind::kEdit, &c) || c->text.empty()) return false;
  size_t last = 0;
  // Scans from the front because a trail byte can look like a lead byte. For the bytes 41 D6 D0
  // last ends at 1, and both bytes of the second character go.
  for (size_t at = 0; at < c->text.size(); at += CharLength(c->text, at)) last = at;
  c->text.erase(last);
  dialog_.SendNotify(EN_CHANGE, id, nullptr);
  return true;
}

bool ModalRun::Click(int id) {
  ControlState* c = nullptr;
  if (!Live(id, ControlKind::kButton, &c) || !c->IsPushButton()) return false;
  // True means the click was delivered, not that the dialog closed: OnOK may refuse it.
  dialog_.SendNotify(BN_CLICKED, id, nullptr);
  return true;
}

bool ModalRun::PressEnter() {
  const int id = Ended() ? 0 : DefaultButton();
  return id != 0 && Click(id);
}

bool ModalRun::PressEscape() {
  if (Ended() || !Started()) return false;
  // Sent without looking up a control, so Escape works in a template that has no cancel button.
  dialog_.SendNotify(BN_CLICKED, IDCANCEL, nullptr);
  return true;
}

bool ModalRun::CloseBox() { return PressEscape(); }

bool ModalRun::SelectRow(int id, int row) {
  ControlState* c = nullptr;
  if (!Live(id, ControlKind::kListView, &c)) return false;
  if (row < -1 || (row >= 0 && static_cast<size_t>(row) >= c->rows.size())) return false;
  CListCtrl list;
  list.Attach(&dialog_, id);
  if (row == -1) {
    // Each search resumes after row i, so clearing that row does not disturb the walk.
    for (int i = list.GetNextItem(-1, LVNI_SELECTED); i != -1; i = list.GetNextItem(i, LVNI_SELECTED)) {
      list.SetItemState(i, 0, LVIS_SELECTED);
    }
  } else {
    list.SetItemState(row, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
  }
  return true;
}

bool ModalRun::DoubleClickRow(int id, int row) {
  // Selecting the row can run handlers that end the dialog, in which case no double click follows.
  if (!SelectRow(id, row) || Ended()) return false;
  NMITEMACTIVATE nm{};
  nm.hdr = NMHDR{nullptr, static_cast<UINT_PTR>(id), NM_DBLCLK};
  nm.iItem = row;
  dialog_.SendNotify(NM_DBLCLK, id, &nm.hdr);
  return true;
}

bool ModalRun::ChooseItem(int id, int index) {
  ControlState* c = nullptr;
  if (!Live(id, ControlKind::kComboBox, &c) || index < 0 || static_cast<size_t>(index) >= c->items.size()) {
    return false;
  }
  // Set before the notification so that the handler reads the new choice; choosing the current
  // item again still notifies.
  c->curSel = index;
  dialog_.SendNotify(CBN_SELCHANGE, id, nullptr);
  return true;
}

}  // namespace platform::ui
