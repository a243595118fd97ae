// The window classes of the dialog model: objects with run-time class
// names, command targets with message maps, and windows reached by control
// id.  A window object is bound to a dialog and a control id; every
// operation on it is a no-op while the dialog is not running.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/styles.h"
#include "platform/win32/CString.h"

typedef void* HWND;

struct RECT {
  LONG left, top, right, bottom;
};

// Notification headers.
struct NMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};
struct NMLISTVIEW {
  NMHDR hdr;
  int iItem;  // -1: every item
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  DWORD_PTR lParam;
};
struct NMITEMACTIVATE {
  NMHDR hdr;
  int iItem;  // -1: no item under the pointer
  int iSubItem;
};

struct CRuntimeClass {
  const char* m_lpszClassName;
  const CRuntimeClass* m_pBaseClass;
  bool IsDerivedFrom(const CRuntimeClass* base) const;
};

class CObject {
 public:
  virtual ~CObject() = default;
  virtual const CRuntimeClass* GetRuntimeClass() const;
  static const CRuntimeClass classCObject;
};

class CCmdTarget;

// One line of a message map: a notification code from a control id and the
// handler it runs.
struct MessageMapEntry {
  UINT code;
  int id;
  void (*invoke)(CCmdTarget& target, NMHDR* header, LRESULT* result);
};
struct MessageMap {
  const MessageMap* base;
  std::vector<MessageMapEntry> entries;
};

// Entries for handlers without arguments (BN_CLICKED, EN_CHANGE,
// CBN_SELCHANGE) and for notification handlers (NM_*, LVN_*).
template <class T, void (T::*Handler)()>
MessageMapEntry OnCommand(UINT code, int id) {
  return {code, id, [](CCmdTarget& target, NMHDR*, LRESULT*) { (static_cast<T&>(target).*Handler)(); }};
}
template <class T, void (T::*Handler)(NMHDR*, LRESULT*)>
MessageMapEntry OnNotify(UINT code, int id) {
  return {code, id, [](CCmdTarget& target, NMHDR* header, LRESULT* result) {
            (static_cast<T&>(target).*Handler)(header, result);
          }};
}

class CCmdTarget : public CObject {
 public:
  const CRuntimeClass* GetRuntimeClass() const override;
  static const CRuntimeClass classCCmdTarget;
  // Runs the first handler of the map chain for (code, id); false when none.
  bool Dispatch(UINT code, int id, NMHDR* header, LRESULT* result);

 protected:
  virtual const MessageMap* GetMessageMap() const;
};

namespace platform::ui {

struct ControlState;

// What window objects are bound to: the live controls of a running dialog
// and its notifications (CDialog is the host).
class ControlHost {
 public:
  // The live control with that id, or NULL while the host does not run.
  virtual ControlState* ControlById(int id) = 0;
  // Sends a notification to the host as a control would.
  virtual LRESULT SendNotify(UINT code, int id, NMHDR* header) = 0;

 protected:
  ~ControlHost() = default;
};

}  // namespace platform::ui

class CWnd : public CCmdTarget {
 public:
  CWnd() = default;
  const CRuntimeClass* GetRuntimeClass() const override;
  static const CRuntimeClass classCWnd;

  // Binds this object to a control of a dialog (DDX_Control does it).
  void Attach(platform::ui::ControlHost* host, int id);
  HWND GetSafeHwnd() const;
  int GetDlgCtrlID() const { return id_; }

  void SetWindowText(const char* text);
  void GetWindowText(CString& text) const;
  int GetWindowTextLength() const;
  BOOL EnableWindow(BOOL enable = TRUE);
  BOOL IsWindowEnabled() const;
  void GetClientRect(RECT* rect) const;

 protected:
  // The live control, or NULL while the dialog does not run.
  platform::ui::ControlState* State() const;
  platform::ui::ControlHost* host_ = nullptr;
  int id_ = 0;
};
