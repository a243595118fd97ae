// The certificate record and its field readers over certificates made with
// OpenSSL, checked against the openssl tool's view of the same bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "certs/cert_fields.h"
#include "certs/cert_names.h"
#include "certs/cert_record.h"
#include "codecs/hex.h"
#include "frame/last_error.h"
#include "platform/cryptoapi/crypt_cert.h"
#include "support/cert_maker.h"
#include "support/cert_peer.h"
#include "support/process.h"

namespace {

using testsupport::CertExtension;
using testsupport::CertSpec;
using testsupport::Gbk;
using testsupport::KeyKind;
using testsupport::KeyUsageValue;
using testsupport::MadeCert;
using testsupport::NameAttr;
using testsupport::PeerDnText;
using testsupport::PeerLocalTime;
using testsupport::StringKind;

constexpr StringKind kPrintable = StringKind::Printable;
constexpr StringKind kIa5 = StringKind::Ia5;
constexpr StringKind kBmp = StringKind::Bmp;
const char* const kSm2WithSm3 = "1.2.156.10197.1.501";
const char* const kSha256WithRsa = "1.2.840.113549.1.1.11";
const char* const kDateFormat = "+%Y年%-m月%-d日";

CertExtension KeyUsage(uint8_t bits) { return {"2.5.29.15", KeyUsageValue(bits), true}; }

struct Case {
  const char* name;
  CertSpec spec;
  bool issuedByCa;
  std::string dn;      // expected subject DN text, UTF-8
  std::string issuer;  // expected issuer DN text, UTF-8
  std::string email;
  std::string serial;
  std::string validFrom;  // UTF-8, Asia/Shanghai
  std::string validTo;
  int keyUsage;
  const char* version;
  const char* signatureOid;
  bool peerReadable;  // the openssl tool shows the same characters
};

std::vector<Case> Cases() {
  const std::string longText(300, 'x');
  return {
      {"Sm2SigningCert",
       {KeyKind::Sm2, {{"C", "CN", kPrintable}, {"O", "Org"}, {"CN", "Name"}}, {}, {1, 2, 3}, 2,
        "20230507160000Z", "20330507160000Z", {KeyUsage(0xC0)}},
       false, "CN=Name,O=Org,C=CN", "CN=Name,O=Org,C=CN", "", "010203", "2023年5月8日", "2033年5月8日", 2, "3",
       kSm2WithSm3, true},
      {"RsaWithEveryPrefix",
       {KeyKind::Rsa2048,
        {{"DC", "example", kIa5},
         {"C", "CN", kPrintable},
         {"ST", "Guangdong"},
         {"L", "Shenzhen"},
         {"O", "Org"},
         {"OU", "Unit"},
         {"CN", "Full"},
         {"serialNumber", "12345", kPrintable},
         {"emailAddress", "a@b.cn", kIa5}},
        {}, {0x42}, 2, "20240101000000Z", "20250101000000Z", {KeyUsage(0x30)}},
       false, "E=a@b.cn,12345,CN=Full,OU=Unit,O=Org,L=Shenzhen,S=Guangdong,C=CN,DC=example",
       "E=a@b.cn,12345,CN=Full,OU=Unit,O=Org,L=Shenzhen,S=Guangdong,C=CN,example", "a@b.cn", "42", "2024年1月1日",
       "2025年1月1日", 1, "3", kSha256WithRsa, true},
      {"ChineseUtf8Cn",
       {KeyKind::Sm2, {{"C", "CN", kPrintable}, {"CN", "张三"}}, {}, {0x10, 0x00}, 2, "230507155959Z",
        "240507160000Z", {KeyUsage(0x80)}},
       true, "CN=张三,C=CN", "CN=testsm2ca,C=CN", "", "1000", "2023年5月7日", "2024年5月8日", 2, "3", kSm2WithSm3,
       true},
      {"ChineseBmpCn",
       {KeyKind::Sm2, {{"C", "CN", kPrintable}, {"O", "测试单位"}, {"CN", "李四", kBmp}}, {}, {0x07}, 2,
        "20230507160000Z", "20330507160000Z", {KeyUsage(0x38)}},
       false, "CN=李四,O=测试单位,C=CN", "CN=李四,O=测试单位,C=CN", "", "07", "2023年5月8日", "2033年5月8日", 1,
       "3", kSm2WithSm3, true},
      {"SignAndEncryptBitsWithEmail",
       {KeyKind::Sm2, {{"CN", "Both"}, {"emailAddress", "both@example.cn", kIa5}}, {}, {0x01}, 2,
        "20230507160000Z", "20330507160000Z", {KeyUsage(0xE0)}},
       false, "E=both@example.cn,CN=Both", "E=both@example.cn,CN=Both", "both@example.cn", "01", "2023年5月8日",
       "2033年5月8日", -1, "3", kSm2WithSm3, true},
      {"SerialWithHighBit",
       {KeyKind::Sm2, {{"CN", "High"}}, {}, {0x80, 0x11, 0x22, 0x33}, 2, "20230507160000Z", "20330507160000Z", {}},
       false, "CN=High", "CN=High", "", "0080112233", "2023年5月8日", "2033年5月8日", -1, "3", kSm2WithSm3, true},
      {"LongExtension",
       {KeyKind::Rsa2048, {{"CN", "Long"}}, {}, {0x05}, 2, "20230507160000Z", "20330507160000Z",
        {{"1.2.3.4.5.6", testsupport::Utf8StringValue(longText), false}}},
       false, "CN=Long", "CN=Long", "", "05", "2023年5月8日", "2033年5月8日", -1, "3", kSha256WithRsa, true},
      {"EmptyKeyUsageBits",
       {KeyKind::Sm2, {{"CN", "Empty"}}, {}, {0x06}, 2, "20230507160000Z", "20330507160000Z",
        {{"2.5.29.15", {0x03, 0x01, 0x00}, true}}},
       false, "CN=Empty", "CN=Empty", "", "06", "2023年5月8日", "2033年5月8日", -1, "3", kSm2WithSm3, true},
      {"VersionOne",
       {KeyKind::Sm2, {{"CN", "Old"}}, {}, {0x09}, 0, "20230507160000Z", "20330507160000Z", {}},
       false, "CN=Old", "CN=Old", "", "09", "2023年5月8日", "2033年5月8日", -1, "1", kSm2WithSm3, true},
      {"MultiValuedRdnGivesItsFirstAttribute",
       {KeyKind::Sm2, {{"C", "CN", kPrintable}, {"O", "Org"}, {"OU", "Unit", StringKind::Utf8, true}, {"CN", "Multi"}},
        {}, {0x0A}, 2, "20230507160000Z", "20330507160000Z", {KeyUsage(0xC0)}},
       false, "CN=Multi,O=Org,C=CN", "CN=Multi,O=Org,C=CN", "", "0A", "2023年5月8日", "2033年5月8日", 2, "3",
       kSm2WithSm3, true},
      {"CharacterOutsideGbk",
       {KeyKind::Sm2, {{"CN", "A😀B"}}, {}, {0x0B}, 2, "20230507160000Z", "20330507160000Z", {}},
       false, "CN=A?B", "CN=A?B", "", "0B", "2023年5月8日", "2033年5月8日", -1, "3", kSm2WithSm3, false},
  };
}

std::string Field(const char* field) { return std::string(field); }

// The serial's DER content octets at the place asn1parse gives for the
// first INTEGER of the to-be-signed part.
std::string PeerSerialHex(const std::string& derFile, const std::vector<uint8_t>& der) {
  auto r = testsupport::Run("openssl asn1parse -inform DER -in " + testsupport::ShellQuote(derFile));
  EXPECT_EQ(r.exitCode, 0);
  std::stringstream lines(r.out);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.find("d=2") == std::string::npos || line.find("INTEGER") == std::string::npos) continue;
    size_t offset = std::stoul(line);
    size_t hl = std::stoul(line.substr(line.find("hl=") + 3));
    size_t l = std::stoul(line.substr(line.find(" l=") + 3));
    std::string hex(2 * l + 1, '\0');
    BytesToHex(hex.data(), der.data() + offset + hl, static_cast<int>(l));
    hex.pop_back();
    return hex;
  }
  ADD_FAILURE() << "no serial in\n" << r.out;
  return "";
}

class CertRecordTest : public ::testing::Test {
 protected:
  void SetUp() override { frame::SetLastError(0); }
};

TEST_F(CertRecordTest, FixturesGiveTheirFieldsAsOpensslSeesThem) {
  ASSERT_TRUE(testsupport::HaveTool("openssl"));
  testsupport::TempDir dir;
  CertSpec caSpec;
  caSpec.subject = {{"C", "CN", kPrintable}, {"CN", "testsm2ca"}};
  const MadeCert ca = testsupport::MakeCert(caSpec);
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    const MadeCert made = testsupport::MakeCert(c.spec, c.issuedByCa ? &ca : nullptr);
    const std::string file = dir.File(std::string(c.name) + ".cer");
    testsupport::WriteFile(file, std::string(made.der.begin(), made.der.end()));

    CertRecord rec{};
    FillCertRecordFromBase64(made.Base64().c_str(), &rec);
    EXPECT_EQ(Field(rec.strCertDN), Gbk(c.dn));
    EXPECT_EQ(Field(rec.strIssuerDN), Gbk(c.issuer));
    EXPECT_EQ(Field(rec.strEmail), c.email);
    EXPECT_EQ(Field(rec.strCertSN), c.serial);
    EXPECT_EQ(Field(rec.strValidFrom), Gbk(c.validFrom));
    EXPECT_EQ(Field(rec.strValidTo), Gbk(c.validTo));
    EXPECT_EQ(rec.certType, 0);
    EXPECT_EQ(rec.certAlg, 0);
    EXPECT_EQ(Field(rec.strCertBase64), "");
    EXPECT_EQ(Field(rec.strCSPname), "");

    if (c.peerReadable) {
      EXPECT_EQ(PeerDnText(file, "subject", false), c.dn);
      EXPECT_EQ(PeerDnText(file, "issuer", true), c.issuer);
    }
    EXPECT_EQ(PeerSerialHex(file, made.der), c.serial);
    EXPECT_EQ(PeerLocalTime(file, "startdate", kDateFormat), c.validFrom);
    EXPECT_EQ(PeerLocalTime(file, "enddate", kDateFormat), c.validTo);
    frame::LeftCode left;
    EXPECT_EQ(CertSerialFromBase64(made.Base64().c_str(), left).str(), c.serial);

    platform::CertContextPtr cert(
        CertCreateCertificateContext(X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, made.der.data(),
                                     static_cast<DWORD>(made.der.size())));
    ASSERT_TRUE(cert);
    EXPECT_EQ(KeyUsageClass(cert.get()), c.keyUsage);
    EXPECT_EQ(CertVersionText(cert->pCertInfo).str(), c.version);
    EXPECT_STREQ(cert->pCertInfo->SignatureAlgorithm.pszObjId, c.signatureOid);
    EXPECT_EQ(SubjectAttribute(cert.get(), "2.5.4.3").str(), DnAttributeValue(rec.strCertDN, "CN=").str());
    EXPECT_EQ(IssuerAttribute(cert.get(), "2.5.4.3").str(), DnAttributeValue(rec.strIssuerDN, "CN=").str());
    EXPECT_EQ(left.code(), 0);
    EXPECT_EQ(g_lastError, 0);
  }
}

TEST_F(CertRecordTest, AttributesByOidAndTheSerialNumberAttribute) {
  CertSpec spec;
  spec.subject = {{"C", "CN", kPrintable}, {"CN", "王五", kBmp}, {"serialNumber", "ID-1", kPrintable}, {"CN", "Second"}};
  const MadeCert made = testsupport::MakeCert(spec);
  platform::CertContextPtr cert(CertCreateCertificateContext(X509_ASN_ENCODING, made.der.data(),
                                                             static_cast<DWORD>(made.der.size())));
  ASSERT_TRUE(cert);
  EXPECT_EQ(SubjectAttribute(cert.get(), "2.5.4.3").str(), Gbk("王五"));  // the first CN
  EXPECT_EQ(SubjectAttribute(cert.get(), "2.5.4.5").str(), "ID-1");
  EXPECT_EQ(SubjectAttribute(cert.get(), "2.5.4.6").str(), "CN");
  EXPECT_EQ(SubjectAttribute(cert.get(), "2.5.4.10").str(), "");
  EXPECT_EQ(SubjectAttribute(cert.get(), "2.5.4").str(), "");  // exact OID only
  EXPECT_EQ(IssuerAttribute(cert.get(), "2.5.4.5").str(), "ID-1");
  CString dn("kept");
  SubjectDnText(cert->pCertInfo, dn);
  EXPECT_EQ(dn.str(), Gbk("CN=Second,ID-1,CN=王五,C=CN"));
}

TEST_F(CertRecordTest, ExtensionTextTakesTheWholeContentOfTheValue) {
  const std::string longText(300, 'y');
  const MadeCert made = testsupport::MakeCert(
      {KeyKind::Sm2, {{"CN", "Ext"}}, {}, {0x01}, 2, "20230507160000Z", "20330507160000Z",
       {{"1.2.3.1", testsupport::Utf8StringValue("short"), false},
        {"1.2.3.2", testsupport::Utf8StringValue(longText), false},
        {"1.2.3.3", testsupport::Utf8StringValue(std::string(200, 'z')), false},
        {"1.2.3.4", {0x04, 0x05, 'a', 'b', 0x00, 'c', 'd'}, false},
        {"1.2.3.5", {0x05, 0x00}, false},
        {"1.2.3.6", {0x0C}, false},
        {"1.2.3.7", {0x0C, 0x05, 'a', 'b'}, false}}});
  platform::CertContextPtr cert(CertCreateCertificateContext(X509_ASN_ENCODING, made.der.data(),
                                                             static_cast<DWORD>(made.der.size())));
  ASSERT_TRUE(cert);
  const CERT_INFO* info = cert->pCertInfo;
  frame::LeftCode left;
  EXPECT_EQ(ExtensionText(info, "1.2.3.1", left).str(), "short");
  EXPECT_EQ(ExtensionText(info, "1.2.3.2", left).str(), longText);               // two length bytes
  EXPECT_EQ(ExtensionText(info, "1.2.3.3", left).str(), std::string(200, 'z'));  // one length byte after 81
  EXPECT_EQ(ExtensionText(info, "1.2.3.4", left).str(), "ab");                   // up to the NUL
  EXPECT_EQ(ExtensionText(info, "1.2.3.5", left).str(), "");                     // empty content
  EXPECT_EQ(ExtensionText(info, "1.2.3.6", left).str(), "");                     // no length
  EXPECT_EQ(ExtensionText(info, "1.2.3.7", left).str(), "");                     // content cut short
  EXPECT_EQ(left.code(), 0);
  EXPECT_EQ(ExtensionText(info, "1.2.3.9", left).str(), "");
  EXPECT_EQ(left.code(), err::kNoMatchingOid);
}

TEST_F(CertRecordTest, TextsThatDoNotFitTheirFieldsNeverSpill) {
  // 4 + 2 x 200 bytes of subject DN: cut after the last whole character.
  std::string han;
  for (int i = 0; i < 200; ++i) han += "汉";
  std::vector<uint8_t> longSerial(200, 0x5A);
  const MadeCert made =
      testsupport::MakeCert({KeyKind::Sm2, {{"CN", "X" + han}}, {}, longSerial, 2, "20230507160000Z",
                             "20330507160000Z", {}});
  CertRecord rec{};
  FillCertRecordFromBase64(made.Base64().c_str(), &rec);
  const std::string dn = Gbk("CN=X" + han);
  EXPECT_EQ(Field(rec.strCertDN), dn.substr(0, 254));
  EXPECT_EQ(Field(rec.strIssuerDN), dn.substr(0, 254));
  EXPECT_EQ(Field(rec.strCertSN), "");  // a cut serial would be another serial
  EXPECT_EQ(Field(rec.strValidFrom), Gbk("2023年5月8日"));
  std::string serialHex;
  for (int i = 0; i < 200; ++i) serialHex += "5A";
  frame::LeftCode left;
  EXPECT_EQ(CertSerialFromBase64(made.Base64().c_str(), left).str(), serialHex);
}

TEST_F(CertRecordTest, Base64TextsThatDoNotFitAreRefusedWhole) {
  CertRecord rec{};
  EXPECT_TRUE(StoreCertBase64(&rec, std::string(2047, 'A')));
  EXPECT_EQ(Field(rec.strCertBase64), std::string(2047, 'A'));
  CertRecord other{};
  EXPECT_FALSE(StoreCertBase64(&other, std::string(2048, 'B')));
  EXPECT_EQ(Field(other.strCertBase64), "");
}

TEST_F(CertRecordTest, WhatIsNoCertificateLeavesTheRecordAlone) {
  for (const char* text : {"", "not a certificate", "MIIB", "AAAA"}) {
    SCOPED_TRACE(text);
    CertRecord rec{};
    rec.certType = 7;
    std::strcpy(rec.strCertDN, "caller");
    FillCertRecordFromBase64(text, &rec);
    EXPECT_EQ(rec.certType, 7);
    EXPECT_EQ(Field(rec.strCertDN), "caller");
    EXPECT_EQ(Field(rec.strCertSN), "");
  }
  EXPECT_EQ(g_lastError, 0);
}

TEST_F(CertRecordTest, SerialFromBase64Failures) {
  frame::LeftCode empty, notCert;
  EXPECT_EQ(CertSerialFromBase64("", empty).str(), "");
  EXPECT_EQ(empty.code(), err::kCertNotFound);
  EXPECT_EQ(CertSerialFromBase64("bm90IGEgY2VydGlmaWNhdGU=", notCert).str(), "");
  EXPECT_EQ(notCert.code(), err::kBufferLength);
}

TEST_F(CertRecordTest, VersionTexts) {
  CERT_INFO info{};
  const char* expected[] = {"1", "2", "3", "", ""};
  for (DWORD v = 0; v < 5; ++v) {
    info.dwVersion = v;
    EXPECT_EQ(CertVersionText(&info).str(), expected[v]) << v;
  }
}

struct DnCase {
  const char* dn;
  const char* key;
  const char* value;
};

TEST_F(CertRecordTest, DnAttributeValueFindsTheKeyAnywhere) {
  const DnCase cases[] = {
      {"CN=Name,O=Org,C=CN", "CN=", "Name"},
      {"CN=Name,O=Org,C=CN", "C=", "CN"},  // the country, not inside "CN="
      {"CN=Name,O=Org,C=CN", "O=", "Org"},
      {"CN=Name,O=Org,C=CN", "OU=", ""},
      {"CN=Name,O=Org,C=CN", "cn=", ""},  // case-sensitive
      {"OU=XCN=1,CN=Name", "CN=", "1"},   // found inside another value
      {"E=a@b.cn,CN=Last", "CN=", "Last"},
      {"CN=", "CN=", ""},
      {"", "CN=", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DnAttributeValue(c.dn, c.key).str(), c.value) << c.dn << " / " << c.key;
  }
  EXPECT_EQ(DnAttributeValue(Gbk("CN=张三,O=单位").c_str(), "CN=").str(), Gbk("张三"));
}

}  // namespace
