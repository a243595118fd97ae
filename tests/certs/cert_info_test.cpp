// GetCertInfo over records of certificates made with OpenSSL, field by field
// against the openssl tool's view of the same certificate.
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "certs/cert_info.h"
#include "certs/cert_record.h"
#include "frame/last_error.h"
#include "keysign.h"
#include "support/cert_maker.h"
#include "support/cert_peer.h"
#include "support/process.h"

namespace {

using testsupport::CertSpec;
using testsupport::Gbk;
using testsupport::KeyKind;
using testsupport::MadeCert;
using testsupport::PeerX509;
using testsupport::StringKind;

constexpr const char* kCommentOid = "2.16.840.1.113730.1.13";  // nsComment, an IA5String
constexpr const char* kClockFormat = "+%Y年%-m月%-d日 %-H:%-M:%-S";
constexpr int kOldCode = -10101025;

testsupport::CertExtension Comment(const std::string& text) {
  std::vector<uint8_t> value = {0x16, static_cast<uint8_t>(text.size())};
  value.insert(value.end(), text.begin(), text.end());
  return {kCommentOid, value, false};
}

CertRecord RecordOf(const MadeCert& made, const char* devKeyId = "") {
  CertRecord rec{};
  EXPECT_TRUE(StoreCertBase64(&rec, made.Base64()));
  FillCertRecordFromBase64(rec.strCertBase64, &rec);
  StoreText(rec.strDevKeyID, devKeyId);
  return rec;
}

std::string Info(int type, CertRecord& rec, const char* oid = "", const char* before = "") {
  CString out(before);
  GetCertInfo(type, oid, &rec, out);
  return out.str();
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The text after "NAME=" of a one-line answer of the tool.
std::string After(const std::string& line, char mark) { return line.substr(line.find(mark) + 1); }

class CertInfo : public ::testing::Test {
 protected:
  void SetUp() override { frame::SetLastError(kOldCode); }

  testsupport::TempDir dir_;
};

TEST_F(CertInfo, TypesZeroToNineAgreeWithOpenssl) {
  ASSERT_TRUE(testsupport::HaveTool("openssl"));
  CertSpec caSpec;
  caSpec.subject = {{"C", "CN", StringKind::Printable}, {"O", "Test CA"}, {"CN", "测试根"}};
  const MadeCert ca = testsupport::MakeCert(caSpec);
  struct Case {
    const char* name;
    CertSpec spec;
    bool issuedByCa;
  } cases[] = {
      {"Sm2UnderCa",
       {KeyKind::Sm2, {{"C", "CN", StringKind::Printable}, {"O", "单位"}, {"CN", "张三"}}, {}, {0x0A, 0x1B, 0x2C},
        2, "20230507160509Z", "20330507155959Z", {Comment("sm2 comment")}},
       true},
      {"RsaWithEmailAndHighSerial",
       {KeyKind::Rsa2048,
        {{"C", "CN", StringKind::Printable},
         {"ST", "Beijing"},
         {"CN", "Rsa User"},
         {"emailAddress", "user@example.cn", StringKind::Ia5}},
        {}, {0x80, 0x00, 0x01}, 2, "20240229235959Z", "20260101000000Z", {Comment("rsa")}},
       false},
      {"Version1", {KeyKind::Sm2, {{"CN", "Old"}}, {}, {0x05}, 0, "20231231160000Z", "20341231160000Z", {}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const MadeCert made = testsupport::MakeCert(c.spec, c.issuedByCa ? &ca : nullptr);
    const std::string file = dir_.File(std::string(c.name) + ".cer");
    testsupport::WriteFile(file, std::string(made.der.begin(), made.der.end()));
    CertRecord rec = RecordOf(made, "HT-0001");

    EXPECT_EQ(Info(0, rec), Gbk(testsupport::PeerDnText(file, "subject", false)));
    EXPECT_EQ(Info(1, rec), Gbk(testsupport::PeerDnText(file, "issuer", true)));
    // The tool drops the 00 that keeps a high first byte positive.
    const std::string peerSerial = Lower(After(PeerX509(file, "-serial"), '='));
    EXPECT_EQ(Info(2, rec), (c.spec.serial[0] & 0x80 ? "00" : "") + peerSerial);
    const std::string text = PeerX509(file, "-text");
    EXPECT_EQ(Info(3, rec), text.substr(text.find("Version: ") + 9, 1));
    EXPECT_EQ(Info(4, rec), PeerX509(file, "-email"));
    EXPECT_EQ(Info(5, rec), Gbk(testsupport::PeerLocalTime(file, "startdate", kClockFormat)));
    EXPECT_EQ(Info(6, rec), Gbk(testsupport::PeerLocalTime(file, "enddate", kClockFormat)));
    if (!c.spec.extensions.empty()) {
      std::string comment = PeerX509(file, "-ext nsComment");  // "Netscape Comment: \n    TEXT\n"
      comment.pop_back();
      std::string value = comment.substr(comment.find_last_of('\n') + 1);
      value.erase(0, value.find_first_not_of(' '));
      EXPECT_EQ(Info(7, rec, kCommentOid), value);
    }
    EXPECT_EQ(Info(8, rec), testsupport::Run("openssl base64 -A -in " + testsupport::ShellQuote(file)).out);
    EXPECT_EQ(Info(9, rec), "HT-0001");
    EXPECT_EQ(g_lastError, kOldCode);  // success stores nothing
  }
}

TEST_F(CertInfo, LocalTimesHaveNoZeroPadding) {
  const MadeCert made = testsupport::MakeCert(
      {KeyKind::Sm2, {{"CN", "Clock"}}, {}, {0x01}, 2, "20230507160509Z", "20231231160000Z", {}});
  CertRecord rec = RecordOf(made);
  EXPECT_EQ(Info(5, rec), Gbk("2023年5月8日 0:5:9"));
  EXPECT_EQ(Info(6, rec), Gbk("2024年1月1日 0:0:0"));
}

// Types 2, 4, 8 and 9 give the record's own fields, as the caller left them.
TEST_F(CertInfo, RecordFieldsComeFromTheRecord) {
  const MadeCert made = testsupport::MakeCert({KeyKind::Sm2, {{"CN", "Own"}}, {}, {0x77}, 2, "20230507160000Z",
                                               "20330507160000Z", {}});
  CertRecord rec = RecordOf(made);
  StoreText(rec.strCertSN, "0A1B");
  StoreText(rec.strEmail, "caller@example.cn");
  EXPECT_EQ(Info(2, rec), "0a1b");
  EXPECT_EQ(Info(4, rec), "caller@example.cn");
  EXPECT_EQ(Info(9, rec, "", "old"), "");
  // A device serial that fills its field to the last byte, with no NUL.
  std::memset(rec.strDevKeyID, 'x', sizeof rec.strDevKeyID);
  EXPECT_EQ(Info(9, rec), std::string(sizeof rec.strDevKeyID, 'x'));
  EXPECT_EQ(g_lastError, kOldCode);
}

TEST_F(CertInfo, FailuresLeaveTheTextAsItWas) {
  const MadeCert made = testsupport::MakeCert({KeyKind::Sm2, {{"CN", "Fail"}}, {}, {0x01}, 2, "20230507160000Z",
                                               "20330507160000Z", {Comment("here")}});
  CertRecord good = RecordOf(made);
  CertRecord empty{};
  StoreText(empty.strEmail, "mail@example.cn");
  CertRecord notCert{};
  StoreText(notCert.strCertBase64, "AAAA");
  StoreText(notCert.strCertSN, "01");
  struct Case {
    const char* name;
    CertRecord* rec;
    int type;
    const char* oid;
    const char* expected;
    int code;
  } cases[] = {
      {"TypeTen", &good, 10, "", "kept", err::kParam},
      {"NegativeType", &good, -1, "", "kept", err::kParam},
      {"EmptyRecord", &empty, 0, "", "kept", err::kCertNotFound},
      {"EmptyRecordOwnField", &empty, 4, "", "kept", err::kCertNotFound},
      {"NoCertificate", &notCert, 2, "", "kept", err::kBufferLength},
      {"NoRecord", nullptr, 0, "", "kept", err::kCertNotFound},
      {"MissingExtension", &good, 7, "1.2.3.4", "", err::kNoMatchingOid},
      {"NullOid", &good, 7, nullptr, "", err::kNoMatchingOid},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    frame::SetLastError(kOldCode);
    CString out("kept");
    GetCertInfo(c.type, c.oid, c.rec, out);
    EXPECT_EQ(out.str(), c.expected);
    EXPECT_EQ(g_lastError, c.code);
  }
}

TEST_F(CertInfo, DnTextReplacesWhatTheStringHeld) {
  const MadeCert made = testsupport::MakeCert({KeyKind::Sm2, {{"C", "CN", StringKind::Printable}, {"CN", "李四"}},
                                               {}, {0x01}, 2, "20230507160000Z", "20330507160000Z", {}});
  CertRecord rec = RecordOf(made);
  EXPECT_EQ(Info(0, rec, "", "previous text"), Gbk("CN=李四,C=CN"));
  EXPECT_EQ(Info(1, rec, "", "previous text"), Gbk("CN=李四,C=CN"));
}

}  // namespace

// The form for a Base64 certificate without a record: the record form's
// fields, the serial read from the certificate, none of a record's own.
TEST(CertInfoOfBase64, GivesTheRecordFormsFieldsAndNoneOfARecordsOwn) {
  const MadeCert made = testsupport::MakeCert(
      {KeyKind::Sm2, {{"C", "CN", StringKind::Printable}, {"CN", "证书"}, {"emailAddress", "a@example.cn", StringKind::Ia5}},
       {}, {0x9A, 0x01}, 2, "20230507160000Z", "20330507160000Z", {Comment("note")}});
  CertRecord rec = RecordOf(made, "HT-0001");
  const CString b64(made.Base64());
  for (int type = 0; type <= 9; ++type) {
    SCOPED_TRACE(type);
    frame::SetLastError(kOldCode);
    const std::string expected = type == 4 || type == 9 ? "" : Info(type, rec, kCommentOid);
    EXPECT_EQ(GetCertInfo(type, kCommentOid, b64).str(), expected);
    EXPECT_EQ(g_lastError, kOldCode);
  }
  EXPECT_EQ(GetCertInfo(2, "", b64).str(), "009a01");
  const struct {
    const char* name;
    int type;
    const char* cert;
    int code;
  } failures[] = {
      {"empty text", 0, "", err::kCertNotFound},
      {"no certificate", 2, "AAAA", err::kBufferLength},
      {"unknown type", 10, b64, err::kParam},
      {"missing extension", 7, b64, err::kNoMatchingOid},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.name);
    frame::SetLastError(kOldCode);
    EXPECT_EQ(GetCertInfo(f.type, "1.2.3.4", CString(f.cert)).str(), "");
    EXPECT_EQ(g_lastError, f.code);
  }
}
