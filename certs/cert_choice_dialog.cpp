// The chooser's one call of the selection dialog.
#include "certs/cert_choice.h"
#include "certs/select_cert_dlg.h"

int RunSelectCertDialog(const std::vector<CertRecord>& matches, int mode, CertRecord* selected, frame::LeftCode& left) {
  CSelectCertDlg dlg(nullptr);
  dlg.m_certs = matches;
  dlg.m_mode = mode;
  const INT_PTR result = dlg.DoModal();
  if (dlg.m_left.code() != 0) left.Leave(dlg.m_left.code());
  if (result == IDOK && selected) *selected = dlg.m_selected;
  return static_cast<int>(result);
}
