// The fields of the certificate view, against what the openssl tool reads
// from the same certificate.
#include "platform/gtk/cert_summary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "support/cert_maker.h"
#include "support/process.h"

using platform::gtk::SummarizeCertificate;
using testsupport::CertSpec;
using testsupport::MakeCert;

namespace {

// openssl's "-fingerprint" and "-serial" texts as the view writes them.
std::string Spaced(std::string hex, bool lower) {
  // Colons go first, then the digits are regrouped in pairs: "9F:01:AB" and "9F01AB" both become
  // "9F 01 AB", or "9f 01 ab" when lower is set.
  hex.erase(std::remove(hex.begin(), hex.end(), ':'), hex.end());
  std::string text;
  for (size_t i = 0; i < hex.size(); i += 2) {
    if (i) text += ' ';
    text += hex.substr(i, 2);
  }
  if (lower) std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Returns the text after prefix in openssl's output, or "" when the tool fails or the prefix is
// absent, which then fails the comparison with a filled field. The prefix is searched for rather
// than expected at the start, because the fingerprint line begins with the digest's name.
std::string OpensslField(const testsupport::TempDir& dir, const testsupport::MadeCert& cert, const std::string& option,
                         const std::string& prefix) {
  testsupport::WriteFile(dir.File("cert.pem"), cert.Pem());
  const auto out = testsupport::Run("openssl x509 -noout " + option + " -in " + dir.File("cert.pem"));
  const size_t at = out.out.find(prefix);
  if (out.exitCode != 0 || at == std::string::npos) return "";
  std::string value = out.out.substr(at + prefix.size());
  // If the value holds nothing but line ends, npos + 1 wraps to 0 and the whole string is erased.
  value.erase(value.find_last_not_of("\r\n") + 1);
  return value;
}

TEST(CertSummary, FieldsAgreeWithOpenssl) {
  testsupport::TempDir dir;
  for (auto key : {testsupport::KeyKind::Sm2, testsupport::KeyKind::Rsa2048}) {
    CertSpec spec;
    spec.key = key;
    spec.subject = {{"C", "CN"}, {"O", "测试单位"}, {"CN", "张三"}};
    // 0x9F has its top bit set, so the leading zero keeps the DER integer positive. It is not part
    // of the number, and openssl prints 9F01AB.
    spec.serial = {0x00, 0x9F, 0x01, 0xAB};
    spec.extensions = {{"2.5.29.15", testsupport::KeyUsageValue(0x30), true}};
    const auto cert = MakeCert(spec);
    const auto summary = SummarizeCertificate(cert.der.data(), cert.der.size());
    ASSERT_TRUE(summary.has_value());
    EXPECT_EQ(summary->subjectName, "张三");
    EXPECT_EQ(summary->subject, "C = CN, O = 测试单位, CN = 张三");
    // The spec names no issuer, and the certificate is expected to carry its own subject there.
    EXPECT_EQ(summary->issuer, summary->subject);
    EXPECT_EQ(summary->serial, Spaced(OpensslField(dir, cert, "-serial", "serial="), false));
    EXPECT_EQ(summary->sha1, Spaced(OpensslField(dir, cert, "-fingerprint -sha1", "Fingerprint="), true));
    // 0x30 is 0x20 (key encipherment) plus 0x10 (data encipherment); the view lists both names and
    // then the byte in hexadecimal.
    EXPECT_EQ(summary->keyUsage, "密钥加密, 数据加密 (30)");
    EXPECT_EQ(summary->signatureAlgorithm,
              key == testsupport::KeyKind::Sm2 ? "SM2-with-SM3" : "sha256WithRSAEncryption");
    EXPECT_FALSE(summary->validFrom.empty());
  }
}

TEST(CertSummary, RefusesWhatIsNotOneCertificate) {
  CertSpec spec;
  spec.subject = {{"CN", "x"}};
  auto der = MakeCert(spec).der;
  // The untouched bytes must parse first, so that the refusals below can be put down to the
  // changed length: one byte missing, then one byte too many after a complete certificate.
  EXPECT_TRUE(SummarizeCertificate(der.data(), der.size()).has_value());
  EXPECT_FALSE(SummarizeCertificate(der.data(), der.size() - 1).has_value());
  der.push_back(0);
  EXPECT_FALSE(SummarizeCertificate(der.data(), der.size()).has_value());
  EXPECT_FALSE(SummarizeCertificate(nullptr, 0).has_value());
}

// Both parts are optional. A missing key usage gives an empty text, and without a common name the
// whole subject text stands in as the name.
TEST(CertSummary, WithoutKeyUsageOrCommonName) {
  CertSpec spec;
  spec.subject = {{"O", "单位"}};
  const auto cert = MakeCert(spec);
  const auto summary = SummarizeCertificate(cert.der.data(), cert.der.size());
  ASSERT_TRUE(summary.has_value());
  EXPECT_EQ(summary->keyUsage, "");
  EXPECT_EQ(summary->subjectName, "O = 单位");
}

}  // namespace
