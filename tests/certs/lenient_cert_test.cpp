// Certificates that OpenSSL refuses and other platforms read (a serial with
// padding, GBK bytes in a UTF8String, a lone surrogate in a BMPString): the
// fields by position, the walk's reading beside OpenSSL's, and GetCertInfo
// with the record on each.
#include <gtest/gtest.h>

#include <openssl/x509.h>

#include <algorithm>
#include <string>
#include <vector>

#include "certs/cert_record.h"
#include "codecs/gm_oids.h"
#include "frame/last_error.h"
#include "keysign.h"
#include "platform/openssl/cert_walk.h"
#include "platform/openssl/x509_reader.h"
#include "platform/openssl/x509_walk_reader.h"
#include "sm2/gm/gm_asn1.h"
#include "support/cert_maker.h"
#include "support/der_build.h"
#include "support/hand_cert.h"
#include "support/process.h"
#include "support/sm2_keys.h"

namespace {

using testsupport::Bytes;
using testsupport::BytesOf;
using testsupport::Cat;
using testsupport::Gbk;
using testsupport::NameDer;
using testsupport::Seq;
using testsupport::Tlv;

constexpr const char* kCommentOid = "2.16.840.1.113730.1.13";
constexpr const char* kCn = "2.5.4.3";
constexpr const char* kO = "2.5.4.10";
constexpr const char* kC = "2.5.4.6";
constexpr const char* kEmail = "1.2.840.113549.1.9.1";
constexpr int kOldCode = -10101025;

Bytes Utf8(const Bytes& bytes) { return Tlv(0x0C, bytes); }
Bytes Printable(const std::string& text) { return Tlv(0x13, BytesOf(text)); }

std::string Info(int type, CertRecord& rec, const char* oid = "") {
  CString out("before");
  GetCertInfo(type, oid, &rec, out);
  return out.str();
}

Bytes Of(std::span<const BYTE> s) { return Bytes(s.begin(), s.end()); }

TEST(CertificateWalk, FieldsAreThoseOpensslFinds) {
  testsupport::CertSpec spec;
  spec.subject = {{"C", "CN", testsupport::StringKind::Printable}, {"CN", "走查"}};
  spec.issuer = {{"CN", "Issuer CA"}};
  spec.serial = {0x81, 0x02};
  spec.extensions = {{"2.5.29.15", testsupport::KeyUsageValue(0xC0), true}};
  const testsupport::MadeCert made = testsupport::MakeCert(spec);
  Bytes der = made.der;
  der.insert(der.end(), {0xDE, 0xAD});  // bytes after the certificate are not its own
  auto f = platform::WalkCertificate(der);
  ASSERT_TRUE(f);

  const unsigned char* p = made.der.data();
  platform::X509Ptr x(d2i_X509(nullptr, &p, static_cast<long>(made.der.size())));
  ASSERT_TRUE(x);
  EXPECT_EQ(Of(f->certificate), made.der);
  EXPECT_EQ(Of(f->serial.content), (Bytes{0x00, 0x81, 0x02}));
  EXPECT_EQ(Of(f->issuer.whole), gm::EncodeDer(X509_get_issuer_name(x.get()), i2d_X509_NAME));
  EXPECT_EQ(Of(f->subject.whole), gm::EncodeDer(X509_get_subject_name(x.get()), i2d_X509_NAME));
  EXPECT_EQ(Of(f->subjectPublicKeyInfo.whole), gm::EncodeDer(X509_get_X509_PUBKEY(x.get()), i2d_X509_PUBKEY));
  EXPECT_EQ(std::string(f->notBefore.content.begin(), f->notBefore.content.end()), "20230507160000Z");
  EXPECT_EQ(std::string(f->notAfter.content.begin(), f->notAfter.content.end()), "20330507160000Z");
  EXPECT_EQ(Of(f->validity.content), Cat({Of(f->notBefore.whole), Of(f->notAfter.whole)}));
  ASSERT_TRUE(f->version && f->extensions);
  EXPECT_FALSE(f->issuerUniqueId || f->subjectUniqueId);
  EXPECT_EQ(Of(f->signature.whole), Seq({testsupport::OidDer(gm::kOidSm2WithSm3)}));
}

TEST(CertificateWalk, RefusesWhatIsNoCertificate) {
  const testsupport::Sm2TestKey key;
  const Bytes good = key.CertDer();
  auto f = platform::WalkCertificate(good);
  ASSERT_TRUE(f);
  const Bytes tbs = Of(f->tbs.whole);
  const BYTE* afterTbs = f->tbs.whole.data() + f->tbs.whole.size();
  const Bytes sigParts(afterTbs, f->certificate.data() + f->certificate.size());
  Bytes indefinite = good;
  indefinite[1] = 0x80;
  const Bytes extraInTbs = Seq({Tlv(0x30, Cat({Of(f->tbs.content), {0x05, 0x00}})), sigParts});
  const Bytes noSignature = Seq({tbs});
  const Bytes oneTime = Seq({Tlv(0x30, Cat({Of(f->version->whole), Of(f->serial.whole), Of(f->signature.whole),
                                            Of(f->issuer.whole), Seq({Of(f->notBefore.whole)}),
                                            Of(f->subject.whole), Of(f->subjectPublicKeyInfo.whole)})),
                             sigParts});
  struct Case {
    const char* name;
    Bytes der;
  } cases[] = {
      {"Empty", {}},
      {"Truncated", Bytes(good.begin(), good.end() - 1)},
      {"IndefiniteLength", indefinite},
      {"NotASequence", Cat({{0x31}, Bytes(good.begin() + 1, good.end())})},
      {"FieldAfterExtensions", extraInTbs},
      {"NoSignature", noSignature},
      {"ValidityOfOneTime", oneTime},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(platform::WalkCertificate(c.der));
    EXPECT_FALSE(platform::detail::ReadCertificateByWalk(c.der));
  }
}

void ExpectSameAlgorithm(const platform::detail::AlgorithmModel& a, const platform::detail::AlgorithmModel& b) {
  EXPECT_EQ(a.oid, b.oid);
  EXPECT_EQ(a.parameters, b.parameters);
}

void ExpectSameBits(const platform::detail::BitsModel& a, const platform::detail::BitsModel& b) {
  EXPECT_EQ(a.bytes, b.bytes);
  EXPECT_EQ(a.unusedBits, b.unusedBits);
}

// What the walk reads from a certificate that OpenSSL takes is what OpenSSL reads.
TEST(CertificateWalk, ReadsAsOpensslDoes) {
  using testsupport::KeyKind;
  using testsupport::StringKind;
  const std::vector<testsupport::CertSpec> specs = {
      {KeyKind::Sm2,
       {{"C", "CN", StringKind::Printable}, {"O", "单位"}, {"OU", "部门", StringKind::Bmp, true}, {"CN", "张三"}},
       {},
       {0x0A, 0x1B},
       2,
       "20230507160509Z",
       "20500101000000Z",
       {{"2.5.29.15", testsupport::KeyUsageValue(0x30), true}, {kCommentOid, testsupport::Utf8StringValue("x")}}},
      {KeyKind::Rsa2048,
       {{"CN", "Rsa"}, {"emailAddress", "a@example.cn", StringKind::Ia5}},
       {{"CN", "Other CA"}},
       {0xFF},
       0,
       "20240229235959Z",
       "20260101000000Z",
       {}},
  };
  for (const auto& spec : specs) {
    const testsupport::MadeCert made = testsupport::MakeCert(spec);
    auto strict = platform::detail::ReadCertificate(made.der.data(), made.der.size());
    auto walked = platform::detail::ReadCertificateByWalk(made.der);
    ASSERT_TRUE(strict && walked);
    const auto& a = strict->info;
    const auto& b = walked->info;
    EXPECT_EQ(strict->encoded, walked->encoded);
    EXPECT_EQ(a.version, b.version);
    EXPECT_EQ(a.serial, b.serial);
    ExpectSameAlgorithm(a.signatureAlgorithm, b.signatureAlgorithm);
    ExpectSameAlgorithm(a.keyAlgorithm, b.keyAlgorithm);
    EXPECT_EQ(a.issuer, b.issuer);
    EXPECT_EQ(a.subject, b.subject);
    EXPECT_EQ(a.notBefore.dwLowDateTime, b.notBefore.dwLowDateTime);
    EXPECT_EQ(a.notBefore.dwHighDateTime, b.notBefore.dwHighDateTime);
    EXPECT_EQ(a.notAfter.dwLowDateTime, b.notAfter.dwLowDateTime);
    EXPECT_EQ(a.notAfter.dwHighDateTime, b.notAfter.dwHighDateTime);
    ExpectSameBits(a.publicKey, b.publicKey);
    ASSERT_EQ(a.extensions.size(), b.extensions.size());
    for (size_t i = 0; i < a.extensions.size(); ++i) {
      EXPECT_EQ(a.extensions[i].oid, b.extensions[i].oid);
      EXPECT_EQ(a.extensions[i].critical, b.extensions[i].critical);
      EXPECT_EQ(a.extensions[i].value, b.extensions[i].value);
    }
    for (const Bytes* name : {&a.subject, &a.issuer}) {
      auto strictName = platform::detail::ReadName(name->data(), name->size());
      auto walkedName = platform::detail::ReadNameByWalk(*name);
      ASSERT_TRUE(strictName && walkedName);
      ASSERT_EQ(strictName->size(), walkedName->size());
      for (size_t i = 0; i < strictName->size(); ++i) {
        ASSERT_EQ((*strictName)[i].size(), (*walkedName)[i].size());
        for (size_t j = 0; j < (*strictName)[i].size(); ++j) {
          EXPECT_EQ((*strictName)[i][j].oid, (*walkedName)[i][j].oid);
          EXPECT_EQ((*strictName)[i][j].valueType, (*walkedName)[i][j].valueType);
          EXPECT_EQ((*strictName)[i][j].value, (*walkedName)[i][j].value);
        }
      }
    }
  }
}

// A key BIT STRING with unused bits that are not zero: both readers take
// them as zero bits.
TEST(CertificateWalk, UnusedBitsReadAsZeroAsOpensslReadsThem) {
  testsupport::CertSpec spec;
  spec.subject = {{"CN", "Bits"}};
  Bytes der = testsupport::MakeCert(spec).der;
  const Bytes keyStart = {0x03, 0x42, 0x00, 0x04};
  const auto at = std::search(der.begin(), der.end(), keyStart.begin(), keyStart.end());
  ASSERT_NE(at, der.end());
  at[2] = 0x04;         // four unused bits ...
  at[2 + 65] |= 0x0F;  // ... all of them set in the last byte
  auto strict = platform::detail::ReadCertificate(der.data(), der.size());
  auto walked = platform::detail::ReadCertificateByWalk(der);
  ASSERT_TRUE(strict && walked);
  ASSERT_EQ(walked->info.publicKey.bytes.size(), 65u);
  EXPECT_EQ(walked->info.publicKey.bytes.back() & 0x0F, 0);
  ExpectSameBits(strict->info.publicKey, walked->info.publicKey);
}

// The three certificates of non-conforming authorities, each refused by
// OpenSSL and read here as the other platform reads it.
TEST(LenientCertificates, GetCertInfoAndTheRecordOnEach) {
  ASSERT_TRUE(testsupport::HaveTool("openssl"));
  testsupport::TempDir dir;
  const testsupport::Sm2TestKey key;
  const Bytes mail = Tlv(0x16, BytesOf("ca@example.cn"));
  struct Case {
    const char* name;
    Bytes serial;
    Bytes subject;
    const char* dn;      // UTF-8, as the record holds it in GBK
    const char* serialHex;  // the record's
    const char* serialText;  // GetCertInfo's
    const char* email;
  } cases[] = {
      {"PaddedSerial", {0x00, 0x01, 0x02, 0x03},
       NameDer({{kC, Printable("CN")}, {kO, Utf8(BytesOf("单位"))}, {kCn, Utf8(BytesOf("张三"))}}),
       "CN=张三,O=单位,C=CN", "00010203", "00010203", ""},
      {"GbkInUtf8String", {0x3C},
       NameDer({{kC, Printable("CN")}, {kCn, Utf8({'A', 0xD5, 0xC5, 0xC8, 0xFD, 'B'})}, {kEmail, mail}}),
       "E=ca@example.cn,CN=A????B,C=CN", "3C", "3c", "ca@example.cn"},
      {"LoneSurrogateInBmpString", {0x7F, 0x01},
       NameDer({{kO, Tlv(0x1E, {0x53, 0x55, 0x4F, 0x4D})}, {kCn, Tlv(0x1E, {0x00, 0x41, 0xD8, 0x00, 0x00, 0x42})}}),
       "CN=A?B,O=单位", "7F01", "7f01", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes der = testsupport::HandBuiltCert(key, c.serial, c.subject);
    const std::string file = dir.File(std::string(c.name) + ".cer");
    testsupport::WriteFile(file, std::string(der.begin(), der.end()));
    // A whole DER structure that the openssl tool parses and refuses as a certificate.
    EXPECT_EQ(testsupport::Run("openssl asn1parse -inform DER -in " + file + " >/dev/null").exitCode, 0);
    EXPECT_NE(testsupport::Run("openssl x509 -inform DER -noout -in " + file + " 2>/dev/null").exitCode, 0);

    CertRecord rec{};
    ASSERT_TRUE(StoreCertBase64(&rec, testsupport::Base64Of(der)));
    FillCertRecordFromBase64(rec.strCertBase64, &rec);
    StoreText(rec.strDevKeyID, "HT-0001");
    EXPECT_EQ(std::string(rec.strCertDN), Gbk(c.dn));
    EXPECT_EQ(std::string(rec.strIssuerDN), Gbk(c.dn));
    EXPECT_EQ(std::string(rec.strCertSN), c.serialHex);
    EXPECT_EQ(std::string(rec.strEmail), c.email);
    EXPECT_EQ(std::string(rec.strValidFrom), Gbk("2023年5月8日"));
    EXPECT_EQ(std::string(rec.strValidTo), Gbk("2034年1月1日"));

    frame::SetLastError(kOldCode);
    EXPECT_EQ(Info(0, rec), Gbk(c.dn));
    EXPECT_EQ(Info(1, rec), Gbk(c.dn));
    EXPECT_EQ(Info(2, rec), c.serialText);
    EXPECT_EQ(Info(3, rec), "3");
    EXPECT_EQ(Info(4, rec), c.email);
    EXPECT_EQ(Info(5, rec), Gbk("2023年5月8日 0:5:9"));
    EXPECT_EQ(Info(6, rec), Gbk("2034年1月1日 0:0:0"));
    EXPECT_EQ(Info(7, rec, kCommentOid), "hand built");
    EXPECT_EQ(Info(8, rec), testsupport::Base64Of(der));
    EXPECT_EQ(Info(9, rec), "HT-0001");
    EXPECT_EQ(g_lastError, kOldCode);
  }
}

}  // namespace
