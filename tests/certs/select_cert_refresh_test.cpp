#include "certs/select_cert_refresh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "certs/select_cert_dlg.h"
#include "certs/skf_device_serial.h"
#include "frame/error_codes.h"
#include "frame/last_error.h"
#include "keys/device_table.h"
#include "platform/cryptoapi/store_file.h"
#include "platform/ui/scripted.h"
#include "platform/win32/module_state.h"
#include "resources/resource.h"
#include "support/cert_maker.h"
#include "support/process.h"
#include "support/softskf.h"

using testsupport::Gbk;

namespace {

constexpr char kHaiTai[] = "QOVA-HaiTai Cryptographic Service Provider";

testsupport::MadeCert Cert(uint8_t usage, testsupport::KeyKind key = testsupport::KeyKind::Sm2) {
  testsupport::CertSpec spec;
  spec.key = key;
  spec.subject = {{"C", "CN"}, {"CN", "张三"}, {"1.2.840.113549.1.9.1", "zs@example.cn", testsupport::StringKind::Ia5},
                  {"2.5.4.16", "postal"}};
  spec.issuer = {{"CN", "Root CA"}};
  spec.serial = {0x0A, 0xBC};
  if (usage) spec.extensions.push_back({"2.5.29.15", testsupport::KeyUsageValue(usage), true});
  return testsupport::MakeCert(spec);
}

platform::CertContextPtr Context(const testsupport::MadeCert& cert, const std::u16string& provider = u"") {
  platform::CertContextPtr ctx(CertCreateCertificateContext(X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, cert.der.data(),
                                                            static_cast<DWORD>(cert.der.size())));
  if (ctx && !provider.empty()) {
    std::u16string container = u"c";
    std::u16string name = provider;
    CRYPT_KEY_PROV_INFO info{container.data(), name.data(), 1, 0, 0, nullptr, 2};
    CertSetCertificateContextProperty(ctx.get(), CERT_KEY_PROV_INFO_PROP_ID, 0, &info);
  }
  return ctx;
}

TEST(RefreshRecord, FieldsInTheRefreshForm) {
  const auto cert = Cert(0x80);
  auto ctx = Context(cert, u"Microsoft Enhanced Cryptographic Provider v1.0");
  frame::LeftCode left;
  auto rec = StoreCertRecord(ctx.get(), 2, left);
  ASSERT_TRUE(rec);
  EXPECT_EQ(rec->certType, 2);
  EXPECT_EQ(rec->certAlg, 2);
  EXPECT_EQ(std::string(rec->strCertDN), Gbk("张三"));
  EXPECT_STREQ(rec->strIssuerDN, "Root CA");
  EXPECT_STREQ(rec->strCertSN, "0ABC");
  EXPECT_STREQ(rec->strEmail, "zs@example.cn");  // the e-mail attribute, not 2.5.4.16
  EXPECT_EQ(rec->strCertBase64, cert.Base64());
  EXPECT_EQ(std::string(rec->strValidFrom), Gbk("2023年5月8日"));
  EXPECT_STREQ(rec->strCSPname, "Microsoft Enhanced Cryptographic Provider v1.0");
  EXPECT_STREQ(rec->strDevKeyID, "");
  // A soft certificate has no row in the device table.
  EXPECT_EQ(left.code(), err::kInitGmLibrary);
  // Zero-filled after the CN values: nothing of the whole DN texts is left.
  const auto zeroAfterText = [](const char* field, size_t size) {
    const size_t n = strnlen(field, size);
    return std::all_of(field + n, field + size, [](char c) { return c == 0; });
  };
  EXPECT_TRUE(zeroAfterText(rec->strCertDN, sizeof rec->strCertDN));
  EXPECT_TRUE(zeroAfterText(rec->strIssuerDN, sizeof rec->strIssuerDN));
}

TEST(RefreshRecord, UsageFilterAndAlgorithm) {
  const struct {
    uint8_t usage;
    int mode;
    bool kept;
  } cases[] = {{0x80, 2, true}, {0x30, 2, false}, {0, 2, true},  {0x30, 1, true},
               {0xC0, 1, false}, {0, 1, true},    {0x30, 0, true}, {0xC0, 0, true}};
  for (const auto& c : cases) {
    auto ctx = Context(Cert(c.usage));
    frame::LeftCode left;
    EXPECT_EQ(StoreCertRecord(ctx.get(), c.mode, left).has_value(), c.kept) << int(c.usage) << " " << c.mode;
  }
  auto rsa = Context(Cert(0x80, testsupport::KeyKind::Rsa2048));
  frame::LeftCode left;
  EXPECT_EQ(StoreCertRecord(rsa.get(), 0, left)->certAlg, 1);
}

class RefreshOnToken : public ::testing::Test {
 protected:
  void SetUp() override { g_deviceTable.clear(); }
  void TearDown() override { g_deviceTable.clear(); }
  testsupport::SoftSkfToken token_;
};

TEST_F(RefreshOnToken, DeviceSerialOfTheKeyThatHoldsTheCertificate) {
  token_.WriteDeviceTable(kHaiTai);
  const auto cert = Cert(0x30);
  token_.ImportCertificate(cert.der, false);  // found as the encryption certificate too
  auto ctx = Context(cert, u"HaiTai Key CSP v2");
  frame::LeftCode left;
  auto rec = StoreCertRecord(ctx.get(), 0, left);
  ASSERT_TRUE(rec);
  EXPECT_STREQ(rec->strCSPname, kHaiTai);
  EXPECT_STREQ(rec->strDevKeyID, "SN-0001");
  EXPECT_EQ(SkfDeviceSerialForCert(kHaiTai, "0ABD", left), "");
  EXPECT_EQ(SkfDeviceSerialForCert(kHaiTai, "0abc", left), "");  // the serial text is compared exactly
}

class RefreshDialog : public ::testing::Test {
 protected:
  void SetUp() override { setenv("KEYSIGN_HOME", home_.path().c_str(), 1); }
  void Add(const testsupport::MadeCert& cert, const char* provider) {
    platform::store::Entry entry;
    entry.der = cert.der;
    if (provider) entry.key = platform::store::KeyProvider{provider, "c"};
    ASSERT_TRUE(platform::store::AddEntry(entry));
  }
  testsupport::TempDir home_;
  platform::ModuleStateGuard state_;
  platform::ui::testing::ScriptedDialogs dialogs_;
  CSelectCertDlg dlg_{nullptr};
};

TEST_F(RefreshDialog, ReplacesTheCandidatesByTheStore) {
  testsupport::CertSpec spec;
  spec.subject = {{"CN", "enc"}};
  spec.extensions = {{"2.5.29.15", testsupport::KeyUsageValue(0x30), true}};
  const auto enc = testsupport::MakeCert(spec);
  spec.subject = {{"O", "Org"}, {"CN", "sign"}};
  spec.extensions = {{"2.5.29.15", testsupport::KeyUsageValue(0xC0), true}};
  const auto sign = testsupport::MakeCert(spec);
  spec.subject = {{"CN", "plain"}};
  spec.extensions.clear();
  const auto plain = testsupport::MakeCert(spec);
  Add(enc, "Microsoft Base");
  Add(sign, "HaiTai CSP");
  Add(plain, nullptr);

  CertRecord old{};
  std::strcpy(old.strCertDN, "CN=old");
  dlg_.m_certs = {old};
  dlg_.m_mode = 2;
  dialogs_.Next(IDD_SELECT_CERT)
      .Click(IDC_REFRESH)
      .Check([](const platform::ui::ModalRun& run) {
        const auto* list = run.Control(IDC_CERT_LIST);
        ASSERT_EQ(list->rows.size(), 2u);
        EXPECT_EQ(list->rows[0].texts[1], "sign");
        EXPECT_EQ(list->rows[1].texts[1], "plain");
        EXPECT_EQ(list->rows[1].texts[0], Gbk("其它证书"));
        EXPECT_EQ(list->rows[0].state & LVIS_SELECTED, LVIS_SELECTED);
        EXPECT_EQ(run.Control(IDC_VENDOR)->text, Gbk("Key厂商名称：海泰"));
      })
      .Click(IDOK);
  EXPECT_EQ(dlg_.DoModal(), IDOK);
  EXPECT_STREQ(dlg_.m_selected.strCertDN, "sign");
  EXPECT_STREQ(dlg_.m_selected.strCSPname, kHaiTai);
  EXPECT_EQ(dlg_.m_selected.strCertBase64, sign.Base64());
  EXPECT_TRUE(dialogs_.MessageBoxes().empty());
}

TEST_F(RefreshDialog, UnderAFilterAndWithAnyUsage) {
  testsupport::CertSpec spec;
  spec.subject = {{"CN", "enc"}};
  spec.extensions = {{"2.5.29.15", testsupport::KeyUsageValue(0x30), true}};
  Add(testsupport::MakeCert(spec), "Microsoft Base");
  spec.subject = {{"CN", "key"}};
  Add(testsupport::MakeCert(spec), "Longmai");
  dlg_.m_mode = 0;
  dialogs_.Next(IDD_SELECT_CERT)
      .ChooseItem(IDC_CERT_FILTER, 1)
      .Click(IDC_REFRESH)
      .Check([](const platform::ui::ModalRun& run) {
        const auto* list = run.Control(IDC_CERT_LIST);
        ASSERT_EQ(list->rows.size(), 1u);
        EXPECT_EQ(list->rows[0].texts[1], "enc");
        EXPECT_EQ(list->rows[0].texts[5], "0");
      })
      .ChooseItem(IDC_CERT_FILTER, 0)
      .DoubleClickRow(IDC_CERT_LIST, 0);
  EXPECT_EQ(dlg_.DoModal(), IDOK);
  EXPECT_STREQ(dlg_.m_selected.strCertDN, "key");
}

TEST_F(RefreshDialog, StoreThatDoesNotOpen) {
  std::filesystem::create_directories(std::filesystem::path(platform::store::StoreFilePath()).parent_path());
  testsupport::WriteFile(platform::store::StoreFilePath(), "not a store\n");
  CertRecord rec{};
  std::strcpy(rec.strCertDN, "CN=x");
  dlg_.m_certs = {rec};
  dialogs_.Next(IDD_SELECT_CERT)
      .Click(IDC_REFRESH)
      .Check([](const platform::ui::ModalRun& run) { EXPECT_TRUE(run.Control(IDC_CERT_LIST)->rows.empty()); })
      .Click(IDOK)
      .Click(IDCANCEL);
  EXPECT_EQ(dlg_.DoModal(), IDCANCEL);
  EXPECT_TRUE(dlg_.m_certs.empty());
  EXPECT_EQ(dialogs_.MessageBoxes(), (std::vector<std::string>{Gbk("打开证书库失败!"), Gbk("请选择一个证书!")}));
}

}  // namespace
