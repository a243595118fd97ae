// keysign info and keysign uselist.
#include <gtest/gtest.h>

#include <string>

#include "codecs/base64.h"
#include "support/cert_maker.h"
#include "support/der_build.h"
#include "support/hand_cert.h"
#include "support/process.h"
#include "support/store_fixture.h"

namespace {

using testsupport::ShellQuote;

// keysign info ARGS: its exit code, and its output when it succeeds.
struct InfoCase {
  std::string args;
  int exitCode;
  // Compared only when exitCode is 0.
  std::string out;
};

class QueryCommands : public ::testing::Test {
 protected:
  // Taking the array by reference lets the compiler deduce N, so a table can grow without a count
  // to keep up to date.
  template <size_t N>
  void CheckInfo(const InfoCase (&cases)[N]) {
    for (const auto& c : cases) {
      const auto r = Cli("info " + c.args);
      EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.out;
      if (c.exitCode == 0) {
        EXPECT_EQ(r.out, c.out) << c.args;
      }
    }
  }
  testsupport::ProcessResult Cli(const std::string& args) {
    // The fixed zone makes the local time that --type 5 prints independent of the machine.
    return testsupport::Run("TZ=Asia/Shanghai " + ShellQuote(KEYSIGN_CLI) + " " + args + " 2>&1");
  }
  testsupport::MadeCert Cert() {
    testsupport::CertSpec spec;
    spec.key = testsupport::KeyKind::Rsa2048;
    spec.subject = {{"CN", "Tool User"}};
    // The top bit of AB is set, so DER puts a 00 before it to keep the number positive; the tests
    // therefore expect 00ab01.
    spec.serial = {0xAB, 0x01};
    // 16:05:09 UTC on 7 May is 00:05:09 on 8 May in Shanghai, printed as 0:5:9 without leading
    // zeros.
    spec.notBefore = "20230507160509Z";
    // 0x80 is the digitalSignature bit of the key usage; uselist is expected to show this
    // certificate as Sign.
    spec.extensions = {{"2.5.29.15", testsupport::KeyUsageValue(0x80), true},
                       {"1.2.3.4", testsupport::Utf8StringValue("ext text"), false}};
    return testsupport::MakeCert(spec);
  }

  testsupport::TempDir home_;
  // Must stay below home_: members are initialised in the order of their declaration, and this one
  // reads its path.
  testsupport::ScopedEnv homeEnv_{"KEYSIGN_HOME", home_.path()};
};

TEST_F(QueryCommands, InfoGivesOneFieldOfAPemOrDerFile) {
  const auto cert = Cert();
  const std::string der = home_.File("c.der"), pem = home_.File("c.pem");
  testsupport::WriteFile(der, std::string(cert.der.begin(), cert.der.end()));
  testsupport::WriteFile(pem, cert.Pem());
  // Code 1 is for a file or field that cannot be had, code 2 for a --type that is absent or no
  // number.
  const InfoCase cases[] = {
      {"--type 0 " + ShellQuote(der), 0, "CN=Tool User\n"},
      {"--type 2 " + ShellQuote(pem), 0, "00ab01\n"},
      {"--type 5 " + ShellQuote(pem), 0, "2023年5月8日 0:5:9\n"},
      {"--type 7 --oid 1.2.3.4 " + ShellQuote(der), 0, "ext text\n"},
      {"--type 8 " + ShellQuote(pem), 0, cert.Base64() + "\n"},
      {"--type 7 --oid 1.2.3.5 " + ShellQuote(der), 1, ""},
      {"--type 10 " + ShellQuote(der), 1, ""},
      {"--type 0 " + ShellQuote(home_.File("missing")), 1, ""},
      {ShellQuote(der), 2, ""},
      {"--type x " + ShellQuote(der), 2, ""},
  };
  CheckInfo(cases);
  // CheckInfo does not look at the output of failing cases, so the library's error code is checked
  // here.
  EXPECT_NE(Cli("info --type 10 " + ShellQuote(der)).out.find("-10101001"), std::string::npos);
}

// A padded serial and GBK bytes in a UTF8String: OpenSSL refuses the file,
// the library reads it, and so does the tool, as DER or PEM; one
// certificate with bytes after it is no certificate file.
TEST_F(QueryCommands, InfoReadsCertificatesThatOpensslRefuses) {
  const testsupport::Sm2TestKey key;
  // Tag 0x0C announces UTF-8, but D5 C5 is not valid there: after the lead byte D5 a continuation
  // byte from 80 to BF would have to follow. The tool prints one ? for each of the two bytes.
  const testsupport::Bytes cert = testsupport::HandBuiltCert(
      key, {0x00, 0x01, 0x02, 0x03}, testsupport::NameDer({{"2.5.4.3", testsupport::Tlv(0x0C, {'A', 0xD5, 0xC5, 'B'})}}));
  CBase64Coder coder;
  coder.Encode(cert.data(), static_cast<DWORD>(cert.size()));
  const std::string der = home_.File("c.der"), pem = home_.File("c.pem"), tail = home_.File("tail.der");
  testsupport::WriteFile(der, std::string(cert.begin(), cert.end()));
  testsupport::WriteFile(pem, "-----BEGIN CERTIFICATE-----\n" + std::string(coder.EncodedText(), coder.EncodedLength()) +
                                  "\n-----END CERTIFICATE-----\n");
  // The length in the outer DER header ends before these four bytes.
  testsupport::WriteFile(tail, std::string(cert.begin(), cert.end()) + "JUNK");
  const InfoCase cases[] = {
      {"--type 2 " + ShellQuote(der), 0, "00010203\n"},
      {"--type 2 " + ShellQuote(pem), 0, "00010203\n"},
      {"--type 0 " + ShellQuote(der), 0, "CN=A??B\n"},
      {"--type 1 " + ShellQuote(pem), 0, "CN=A??B\n"},
      {"--type 2 " + ShellQuote(tail), 1, ""},
  };
  CheckInfo(cases);
}

TEST_F(QueryCommands, UselistPrintsTheListText) {
  // An empty store is a failure, not an empty list.
  EXPECT_EQ(Cli("uselist").exitCode, 1);
  // The certificate goes to the store under KEYSIGN_HOME, which homeEnv_ set for this process and
  // which the tool inherits.
  testsupport::AddStoreCert(Cert());
  const auto r = Cli("uselist");
  EXPECT_EQ(r.exitCode, 0);
  // The serial is in capitals here, unlike in keysign info. The whole line is compared, so the
  // spelling CERT_TYE and the empty fields between the & signs are part of the expected text.
  EXPECT_EQ(r.out, std::string("csp://") + testsupport::kMicrosoftProvider +
                       "/MY?CERT_SN=00AB01&CERT_TYE=Sign&&CERT_ALG_TYE=RSA&&&CN=Tool User\n");
}

}  // namespace
