#include "frame/input_pin_dlg.h"

#include "resources/resource.h"

namespace {

constexpr int kMinPin = 6;
constexpr int kMaxPin = 16;

}  // namespace

const CRuntimeClass CInputPinDlg::classCInputPinDlg = {"CInputPinDlg", &CDialogEx::classCDialogEx};
const CRuntimeClass* CInputPinDlg::GetRuntimeClass() const { return &classCInputPinDlg; }

CInputPinDlg::CInputPinDlg(CWnd* parent) : CDialogEx(IDD_INPUT_PIN, parent) {}

const MessageMap* CInputPinDlg::GetMessageMap() const {
  static const MessageMap map{CDialogEx::GetMessageMap(),
                              {
                                  OnCommand<CInputPinDlg, &CInputPinDlg::OnChangePin>(EN_CHANGE, IDC_PIN),
                                  OnCommand<CInputPinDlg, &CInputPinDlg::OnOK>(BN_CLICKED, IDOK),
                              }};
  return &map;
}

void CInputPinDlg::DoDataExchange(CDataExchange* pDX) {
  CDialogEx::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_PIN, m_strPin);
  DDV_MaxChars(pDX, m_strPin, kMaxPin);
}

void CInputPinDlg::OnChangePin() {
  UpdateData(TRUE);
  if (CWnd* ok = GetDlgItem(IDOK)) ok->EnableWindow(m_strPin.GetLength() >= kMinPin);
}

void CInputPinDlg::OnOK() {
  UpdateData(TRUE);
  CDialogEx::OnOK();
}
