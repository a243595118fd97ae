// The certificate selection dialog of the choosers: lists the candidates,
// names the key maker of the highlighted one, filters key and soft
// certificates, shows a certificate, and can replace the candidates by the
// current user's "MY" store.
//
//   platform::ModuleStateGuard state;  // the templates are the library's
//   CSelectCertDlg dlg(nullptr);
//   dlg.m_certs = candidates;
//   dlg.m_mode = usage;                  // 0 any, 1 encryption, 2 signature
//   if (dlg.DoModal() == IDOK) use(dlg.m_selected);
#pragma once

#include <vector>

#include "frame/export_args.h"
#include "keysign/records.h"
#include "platform/ui/dialog.h"

class CSelectCertDlg : public CDialogEx {
 public:
  explicit CSelectCertDlg(CWnd* parent);
  const CRuntimeClass* GetRuntimeClass() const override;
  static const CRuntimeClass classCSelectCertDlg;

  // The text after key in dn up to the next "," (the record rule).
  static CString DnAttributeValue(CString dn, CString key);
  // The key maker named by a provider name, or the name itself.
  static CString VendorOfProvider(const CString& providerName);

  CImageList m_imageList;
  std::vector<CertRecord> m_certs;
  CertRecord m_selected;
  int m_mode = 2;
  CListCtrl m_list;
  CComboBox m_filter;
  // What the refresh left for the chooser's export.
  frame::LeftCode m_left;

 protected:
  const MessageMap* GetMessageMap() const override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnSelchangeFilter();
  void OnOK() override;
  void OnDblclkCertList(NMHDR* header, LRESULT* result);
  void OnItemchangedCertList(NMHDR* header, LRESULT* result);
  void OnViewCert();
  void OnRefresh();

 private:
  void AddRow(size_t index, const CString& subject, const CString& issuer);
  // Rows of the records of a class (0 key, 1 soft certificates; -1 all).
  void FillList(int certClass);
  // The record of a row, or -1.
  int RecordOfRow(int row) const;
  int SelectedRecord() const;
  void ChooseSelected();
};
