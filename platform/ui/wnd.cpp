#include "platform/ui/wnd.h"

#include <algorithm>

#include "platform/ui/control_state.h"

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass) {
    if (c == base) return true;
  }
  return false;
}

const CRuntimeClass CObject::classCObject = {"CObject", nullptr};
const CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

const CRuntimeClass CCmdTarget::classCCmdTarget = {"CCmdTarget", &CObject::classCObject};
const CRuntimeClass* CCmdTarget::GetRuntimeClass() const { return &classCCmdTarget; }

const MessageMap* CCmdTarget::GetMessageMap() const {
  static const MessageMap map{nullptr, {}};
  return &map;
}

bool CCmdTarget::Dispatch(UINT code, int id, NMHDR* header, LRESULT* result) {
  for (const MessageMap* map = GetMessageMap(); map; map = map->base) {
    for (const MessageMapEntry& entry : map->entries) {
      if (entry.code == code && entry.id == id) {
        entry.invoke(*this, header, result);
        return true;
      }
    }
  }
  return false;
}

const CRuntimeClass CWnd::classCWnd = {"CWnd", &CCmdTarget::classCCmdTarget};
const CRuntimeClass* CWnd::GetRuntimeClass() const { return &classCWnd; }

void CWnd::Attach(platform::ui::ControlHost* host, int id) {
  host_ = host;
  id_ = id;
}

platform::ui::ControlState* CWnd::State() const { return host_ ? host_->ControlById(id_) : nullptr; }

HWND CWnd::GetSafeHwnd() const { return State() ? const_cast<CWnd*>(this) : nullptr; }

void CWnd::SetWindowText(const char* text) {
  platform::ui::ControlState* state = State();
  if (!state) return;
  const std::string value = text ? text : "";
  if (state->text == value) return;  // unchanged text raises no change notification
  state->text = value;
  if (state->kind == platform::ui::ControlKind::kEdit) host_->SendNotify(EN_CHANGE, id_, nullptr);
}

void CWnd::GetWindowText(CString& text) const {
  const platform::ui::ControlState* state = State();
  text = state ? state->text : std::string();
}

int CWnd::GetWindowTextLength() const {
  const platform::ui::ControlState* state = State();
  return state ? static_cast<int>(state->text.size()) : 0;
}

BOOL CWnd::EnableWindow(BOOL enable) {
  platform::ui::ControlState* state = State();
  if (!state) return FALSE;
  const bool wasDisabled = !state->enabled;
  state->enabled = enable != FALSE;
  return wasDisabled;
}

BOOL CWnd::IsWindowEnabled() const {
  const platform::ui::ControlState* state = State();
  return state && state->enabled;
}

void CWnd::GetClientRect(RECT* rect) const {
  if (!rect) return;
  *rect = RECT{0, 0, 0, 0};
  const platform::ui::ControlState* state = State();
  if (!state) return;
  // A bordered control loses two pixels of each edge to its border.
  const LONG border = (state->style & WS_BORDER) ? 2 : 0;
  rect->right = std::max<LONG>(0, platform::ui::DluToPixelsX(state->tmpl->rect.cx) - 2 * border);
  rect->bottom = std::max<LONG>(0, platform::ui::DluToPixelsY(state->tmpl->rect.cy) - 2 * border);
}
