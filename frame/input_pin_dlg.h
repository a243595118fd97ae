// The PIN dialog: collects a PIN of 6 to 16 bytes; checking it is the
// caller's business.
//
//   CInputPinDlg dlg(nullptr);
//   if (dlg.DoModal() == IDOK) use(dlg.m_strPin);  // anything else: declined
#pragma once

#include "platform/ui/dialog.h"

class CInputPinDlg : public CDialogEx {
 public:
  explicit CInputPinDlg(CWnd* parent);
  const CRuntimeClass* GetRuntimeClass() const override;
  static const CRuntimeClass classCInputPinDlg;

  CString m_strPin;

 protected:
  const MessageMap* GetMessageMap() const override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnChangePin();
  void OnOK() override;
};
