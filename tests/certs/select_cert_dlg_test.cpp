#include "certs/select_cert_dlg.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ui/scripted.h"
#include "platform/win32/module_state.h"
#include "resources/resource.h"
#include "support/cert_maker.h"
#include "support/process.h"

using platform::ui::ControlState;
using platform::ui::ModalRun;
using platform::ui::testing::ScriptedDialogs;
using testsupport::Gbk;

namespace {

CertRecord Record(int type, const std::string& cn, const std::string& provider, const std::string& b64 = "") {
  CertRecord rec{};
  rec.certType = type;
  rec.certAlg = 1;
  const std::string dn = "C=CN,O=Org,CN=" + cn;
  std::strcpy(rec.strCertDN, dn.c_str());
  std::strcpy(rec.strIssuerDN, "C=CN,CN=Test CA");
  std::strcpy(rec.strValidFrom, "2024-1-1");
  std::strcpy(rec.strValidTo, "2030-1-1");
  std::strcpy(rec.strCSPname, provider.c_str());
  std::strcpy(rec.strCertBase64, b64.c_str());
  return rec;
}

// key, soft, key, soft
std::vector<CertRecord> Mixed() {
  return {Record(2, "alice", "HaiTai CSP"), Record(1, "bob", "Microsoft Enhanced"),
          Record(-1, "carol", "Longmai CSP"), Record(2, "dave", "Microsoft Base")};
}

std::vector<std::string> Column(const ModalRun& run, size_t column) {
  std::vector<std::string> texts;
  for (const auto& row : run.Control(IDC_CERT_LIST)->rows) texts.push_back(row.texts[column]);
  return texts;
}

std::string Label(const ModalRun& run) { return run.Control(IDC_VENDOR)->text; }

class SelectCert : public ::testing::Test {
 protected:
  platform::ModuleStateGuard state_;
  ScriptedDialogs dialogs_;
  CSelectCertDlg dlg_{nullptr};
};

TEST_F(SelectCert, InitialListShowsCnValuesAndIndexes) {
  dlg_.m_certs = Mixed();
  dialogs_.Next(IDD_SELECT_CERT).Check([](const ModalRun& run) {
    const ControlState* list = run.Control(IDC_CERT_LIST);
    ASSERT_EQ(list->columns.size(), 6u);
    EXPECT_EQ(list->columns[0].heading, Gbk("证书类型"));
    EXPECT_EQ(list->columns[5].heading, Gbk("下标"));
    EXPECT_EQ(list->columns[5].width, 0);
    EXPECT_EQ(list->columns[0].width, list->columns[4].width);
    EXPECT_GT(list->columns[0].width, 0);
    EXPECT_EQ(list->columns[2].format, LVCFMT_CENTER);
    EXPECT_EQ(list->exStyle & (LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES), LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
    ASSERT_NE(list->smallImages, nullptr);
    ASSERT_EQ(list->smallImages->GetImageCount(), 1);
    EXPECT_EQ(list->smallImages->Images()[0].mask, RGB(0, 0, 0));
    EXPECT_EQ(Column(run, 0),
              (std::vector<std::string>{Gbk("签名证书"), Gbk("加密证书"), Gbk("其它证书"), Gbk("签名证书")}));
    EXPECT_EQ(Column(run, 1), (std::vector<std::string>{"alice", "bob", "carol", "dave"}));
    EXPECT_EQ(Column(run, 2), std::vector<std::string>(4, "Test CA"));
    EXPECT_EQ(Column(run, 5), (std::vector<std::string>{"0", "1", "2", "3"}));
    EXPECT_EQ(list->rows[0].state & LVIS_SELECTED, LVIS_SELECTED);
    EXPECT_EQ(list->rows[0].image, 0);
    EXPECT_EQ(run.Control(IDC_CERT_FILTER)->curSel, -1);
    EXPECT_EQ(Label(run), Gbk("Key厂商名称：海泰"));
  });
  EXPECT_EQ(dlg_.DoModal(), IDCANCEL);
  EXPECT_EQ(dlg_.m_selected.strCertDN[0], '\0');
}

// The filter hides rows; each shown row still names its own record.
TEST_F(SelectCert, FilterKeepsRowsPointingAtTheirRecords) {
  dlg_.m_certs = Mixed();
  dialogs_.Next(IDD_SELECT_CERT)
      .ChooseItem(IDC_CERT_FILTER, 1)
      .Check([](const ModalRun& run) {
        EXPECT_EQ(Column(run, 1), (std::vector<std::string>{"C=CN,O=Org,CN=bob", "C=CN,O=Org,CN=dave"}));
        EXPECT_EQ(Column(run, 2), std::vector<std::string>(2, "C=CN,CN=Test CA"));
        EXPECT_EQ(Column(run, 5), (std::vector<std::string>{"1", "3"}));
        EXPECT_EQ(Label(run), Gbk("Key厂商名称：软证书"));
      })
      .ChooseItem(IDC_CERT_FILTER, 0)
      .Check([](const ModalRun& run) { EXPECT_EQ(Column(run, 5), (std::vector<std::string>{"0", "2"})); })
      .SelectRow(IDC_CERT_LIST, 1)
      .Check([](const ModalRun& run) { EXPECT_EQ(Label(run), Gbk("Key厂商名称：龙脉")); })
      .Click(IDOK);
  EXPECT_EQ(dlg_.DoModal(), IDOK);
  EXPECT_EQ(std::memcmp(&dlg_.m_selected, &dlg_.m_certs[2], sizeof(CertRecord)), 0);
}

TEST_F(SelectCert, DoubleClickChoosesTheRow) {
  dlg_.m_certs = Mixed();
  dialogs_.Next(IDD_SELECT_CERT).ChooseItem(IDC_CERT_FILTER, 1).DoubleClickRow(IDC_CERT_LIST, 1);
  EXPECT_EQ(dlg_.DoModal(), IDOK);
  EXPECT_STREQ(dlg_.m_selected.strCertDN, "C=CN,O=Org,CN=dave");
}

TEST_F(SelectCert, NothingSelectedAsksAndStaysOpen) {
  dlg_.m_certs = Mixed();
  dialogs_.Next(IDD_SELECT_CERT)
      .SelectRow(IDC_CERT_LIST, -1)
      .Click(IDOK)
      .DoubleClickRow(IDC_CERT_LIST, -1)
      .Click(IDC_VIEW_CERT)
      .Check([](const ModalRun& run) { EXPECT_FALSE(run.Ended()); })
      .Escape();
  EXPECT_EQ(dlg_.DoModal(), IDCANCEL);
  EXPECT_EQ(dialogs_.MessageBoxes(), std::vector<std::string>(3, Gbk("请选择一个证书!")));
}

TEST_F(SelectCert, AnEmptyFilterLeavesNothingToChoose) {
  dlg_.m_certs = {Record(2, "alice", "HaiTai CSP")};
  dialogs_.Next(IDD_SELECT_CERT)
      .ChooseItem(IDC_CERT_FILTER, 1)
      .Check([](const ModalRun& run) { EXPECT_TRUE(run.Control(IDC_CERT_LIST)->rows.empty()); })
      .Enter()
      .Click(IDCANCEL);
  EXPECT_EQ(dlg_.DoModal(), IDCANCEL);
  EXPECT_EQ(dialogs_.MessageBoxes().size(), 1u);
}

TEST_F(SelectCert, VendorLabels) {
  const struct {
    const char* provider;
    const char* vendor;
  } cases[] = {
      {"Microsoft HaiTai CSP", "海泰"},  // the first entry of the table wins
      {"Cute CSP", "中孚"},
      {"IdeaBank Provider", "江苏意源"},
      {"Microsoft Enhanced Cryptographic Provider v1.0", "软证书"},
      {"Longmai mToken", "龙脉"},
      {"haitai lower case", "haitai lower case"},
      {"Other CSP", "Other CSP"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CSelectCertDlg::VendorOfProvider(c.provider).str(), Gbk(c.vendor)) << c.provider;
  }
}

TEST_F(SelectCert, ViewShowsTheRowsCertificate) {
  const auto cert = testsupport::MakeCert({});
  dlg_.m_certs = {Record(2, "alice", "X", "not base64 of a certificate"), Record(2, "bob", "Y", cert.Base64())};
  dialogs_.Next(IDD_SELECT_CERT)
      .Click(IDC_VIEW_CERT)
      .SelectRow(IDC_CERT_LIST, 1)
      .Click(IDC_VIEW_CERT)
      .Escape();
  dlg_.DoModal();
  ASSERT_EQ(dialogs_.ViewedCertificates().size(), 1u);
  EXPECT_EQ(dialogs_.ViewedCertificates()[0], cert.der);
  EXPECT_TRUE(dialogs_.MessageBoxes().empty());
}

// More records than four digits count: the last row still picks the last
// record.
TEST_F(SelectCert, RowMappingSurvivesManyRecords) {
  dlg_.m_certs.assign(10001, Record(2, "same", "HaiTai"));
  std::strcpy(dlg_.m_certs.back().strCertDN, "CN=last");
  dialogs_.Next(IDD_SELECT_CERT).DoubleClickRow(IDC_CERT_LIST, 10000);
  EXPECT_EQ(dlg_.DoModal(), IDOK);
  EXPECT_STREQ(dlg_.m_selected.strCertDN, "CN=last");
}

// Fields that fill their whole width without a NUL are read to their width.
TEST_F(SelectCert, UnterminatedFieldsAreReadToTheirWidth) {
  CertRecord rec{};
  rec.certType = 2;
  std::memset(rec.strCertDN, 'D', sizeof rec.strCertDN);
  std::memset(rec.strIssuerDN, 'I', sizeof rec.strIssuerDN);
  std::memset(rec.strValidFrom, 'F', sizeof rec.strValidFrom);
  std::memset(rec.strValidTo, 'T', sizeof rec.strValidTo);
  std::memset(rec.strCSPname, 'P', sizeof rec.strCSPname);
  std::memset(rec.strCertBase64, 'A', sizeof rec.strCertBase64);
  dlg_.m_certs = {rec};
  dialogs_.Next(IDD_SELECT_CERT)
      .ChooseItem(IDC_CERT_FILTER, 0)
      .Check([](const ModalRun& run) {
        const auto& row = run.Control(IDC_CERT_LIST)->rows.at(0);
        EXPECT_EQ(row.texts[1], std::string(256, 'D'));
        EXPECT_EQ(row.texts[3], std::string(256, 'F'));
        EXPECT_EQ(Label(run), Gbk("Key厂商名称：") + std::string(256, 'P'));
      })
      .Click(IDC_VIEW_CERT)
      .Click(IDOK);
  EXPECT_EQ(dlg_.DoModal(), IDOK);
  EXPECT_EQ(std::memcmp(&dlg_.m_selected, &rec, sizeof rec), 0);
}

TEST_F(SelectCert, ClassAndMembers) {
  EXPECT_STREQ(dlg_.GetRuntimeClass()->m_lpszClassName, "CSelectCertDlg");
  EXPECT_EQ(dlg_.m_mode, 2);
  EXPECT_EQ(CSelectCertDlg::DnAttributeValue("C=CN,CN=a b,O=x", "CN=").str(), "a b");
  EXPECT_EQ(CSelectCertDlg::DnAttributeValue("C=CN", "CN=").str(), "");
}

}  // namespace
