#include "certs/select_cert_dlg.h"

#include <cstring>
#include <string>

#include "certs/cert_names.h"
#include "certs/cert_record.h"
#include "certs/select_cert_refresh.h"
#include "codecs/base64.h"
#include "frame/export_args.h"
#include "platform/cryptoapi/crypt_cert.h"
#include "platform/ui/message_box.h"
#include "resources/resource.h"

namespace {

constexpr int kIndexColumn = 5;
constexpr char kSelectOne[] = "请选择一个证书!";

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

// 0 for key certificates, 1 for soft certificates.
int CertClass(const CertRecord& rec) { return Contains(frame::FieldText(rec.strCSPname), "Microsoft") ? 1 : 0; }

const char* TypeText(int certType) {
  switch (certType) {
    case 1:
      return "加密证书";
    case 2:
      return "签名证书";
    default:
      return "其它证书";
  }
}

}  // namespace

const CRuntimeClass CSelectCertDlg::classCSelectCertDlg = {"CSelectCertDlg", &CDialogEx::classCDialogEx};
const CRuntimeClass* CSelectCertDlg::GetRuntimeClass() const { return &classCSelectCertDlg; }

CSelectCertDlg::CSelectCertDlg(CWnd* parent) : CDialogEx(IDD_SELECT_CERT, parent), m_selected{} {}

CString CSelectCertDlg::DnAttributeValue(CString dn, CString key) { return ::DnAttributeValue(dn, key); }

CString CSelectCertDlg::VendorOfProvider(const CString& providerName) {
  static const struct {
    const char* part;
    const char* vendor;
  } kVendors[] = {
      {"HaiTai", "海泰"}, {"Cute", "中孚"}, {"IdeaBank", "江苏意源"}, {"Microsoft", "软证书"}, {"Longmai", "龙脉"},
  };
  for (const auto& v : kVendors) {
    if (Contains(providerName.str(), v.part)) return CString(v.vendor);
  }
  return providerName;
}

const MessageMap* CSelectCertDlg::GetMessageMap() const {
  using D = CSelectCertDlg;
  static const MessageMap map{CDialogEx::GetMessageMap(),
                              {
                                  OnCommand<D, &D::OnSelchangeFilter>(CBN_SELCHANGE, IDC_CERT_FILTER),
                                  OnCommand<D, &D::OnOK>(BN_CLICKED, IDOK),
                                  OnNotify<D, &D::OnDblclkCertList>(NM_DBLCLK, IDC_CERT_LIST),
                                  OnNotify<D, &D::OnItemchangedCertList>(LVN_ITEMCHANGED, IDC_CERT_LIST),
                                  OnCommand<D, &D::OnViewCert>(BN_CLICKED, IDC_VIEW_CERT),
                                  OnCommand<D, &D::OnRefresh>(BN_CLICKED, IDC_REFRESH),
                              }};
  return &map;
}

void CSelectCertDlg::DoDataExchange(CDataExchange* pDX) {
  CDialogEx::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_CERT_LIST, m_list);
  DDX_Control(pDX, IDC_CERT_FILTER, m_filter);
}

BOOL CSelectCertDlg::OnInitDialog() {
  CDialogEx::OnInitDialog();
  CBitmap icon;
  icon.LoadBitmap(IDB_CERT_ICON);
  m_imageList.Create(16, 16, ILC_COLOR24 | ILC_MASK, 1, 1);
  m_imageList.Add(&icon, RGB(0, 0, 0));
  icon.DeleteObject();

  m_list.SetExtendedStyle(m_list.GetExtendedStyle() | LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  RECT rect{};
  m_list.GetClientRect(&rect);
  const int width = static_cast<int>(rect.right - rect.left) / 5;
  const char* headings[] = {"证书类型", "颁发给", "颁发者", "开始时间", "结束时间", "下标"};
  for (int i = 0; i < 6; ++i) m_list.InsertColumn(i, headings[i], LVCFMT_CENTER, i < kIndexColumn ? width : 0, i);
  m_list.SetImageList(&m_imageList, LVSIL_SMALL);

  for (size_t i = 0; i < m_certs.size(); ++i) {
    const CertRecord& rec = m_certs[i];
    AddRow(i, DnAttributeValue(frame::FieldText(rec.strCertDN), "CN="),
           DnAttributeValue(frame::FieldText(rec.strIssuerDN), "CN="));
  }
  m_list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  m_filter.SetCurSel(-1);
  return TRUE;
}

void CSelectCertDlg::AddRow(size_t index, const CString& subject, const CString& issuer) {
  const CertRecord& rec = m_certs[index];
  const int row = m_list.InsertItem(m_list.GetItemCount(), TypeText(rec.certType), 0);
  m_list.SetItemText(row, 1, subject);
  m_list.SetItemText(row, 2, issuer);
  m_list.SetItemText(row, 3, frame::FieldText(rec.strValidFrom).c_str());
  m_list.SetItemText(row, 4, frame::FieldText(rec.strValidTo).c_str());
  m_list.SetItemText(row, kIndexColumn, std::to_string(index).c_str());
}

void CSelectCertDlg::FillList(int certClass) {
  m_list.DeleteAllItems();
  for (size_t i = 0; i < m_certs.size(); ++i) {
    const CertRecord& rec = m_certs[i];
    if (certClass >= 0 && CertClass(rec) != certClass) continue;
    AddRow(i, frame::FieldText(rec.strCertDN), frame::FieldText(rec.strIssuerDN));
  }
  m_list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
}

void CSelectCertDlg::OnSelchangeFilter() { FillList(m_filter.GetCurSel()); }

int CSelectCertDlg::RecordOfRow(int row) const {
  if (row < 0) return -1;
  const std::string text = m_list.GetItemText(row, kIndexColumn).str();
  if (text.empty() || text.size() > 9) return -1;
  size_t index = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return -1;
    index = index * 10 + static_cast<size_t>(c - '0');
  }
  return index < m_certs.size() ? static_cast<int>(index) : -1;
}

int CSelectCertDlg::SelectedRecord() const { return RecordOfRow(m_list.GetNextItem(-1, LVNI_SELECTED)); }

void CSelectCertDlg::ChooseSelected() {
  const int index = SelectedRecord();
  if (index < 0) {
    AfxMessageBox(kSelectOne, MB_OK);
    return;
  }
  m_selected = m_certs[static_cast<size_t>(index)];
  EndDialog(IDOK);
}

void CSelectCertDlg::OnOK() { ChooseSelected(); }

void CSelectCertDlg::OnDblclkCertList(NMHDR*, LRESULT* result) {
  ChooseSelected();
  *result = 0;
}

void CSelectCertDlg::OnItemchangedCertList(NMHDR* header, LRESULT* result) {
  const auto* nm = reinterpret_cast<const NMLISTVIEW*>(header);
  CString label;
  const int index = nm->iItem == -1 ? -1 : RecordOfRow(nm->iItem);
  if (index >= 0) {
    label =
        CString("Key厂商名称：") + VendorOfProvider(frame::FieldText(m_certs[static_cast<size_t>(index)].strCSPname));
  }
  if (CWnd* vendor = GetDlgItem(IDC_VENDOR)) vendor->SetWindowText(label);
  *result = 0;
}

void CSelectCertDlg::OnViewCert() {
  const int index = SelectedRecord();
  if (index < 0) {
    AfxMessageBox(kSelectOne, MB_OK);
    return;
  }
  CBase64Coder coder;
  coder.Decode(frame::FieldText(m_certs[static_cast<size_t>(index)].strCertBase64).c_str());
  platform::CertContextPtr cert(
      CertCreateCertificateContext(X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, coder.DecodedData(), coder.DecodedLength()));
  if (!cert) return;
  CryptUIDlgViewContext(CERT_STORE_CERTIFICATE_CONTEXT, cert.get(), GetSafeHwnd(), nullptr, 0, nullptr);
}

void CSelectCertDlg::OnRefresh() {
  m_list.DeleteAllItems();
  m_certs.clear();
  if (!ReadMyStoreForRefresh(m_mode, m_certs, m_left)) {
    AfxMessageBox("打开证书库失败!", MB_OK);
    return;
  }
  // With no filter item chosen, every record is shown.
  FillList(m_filter.GetCurSel());
}
