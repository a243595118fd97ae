// Certificates from the other authorities' libraries, over the stand-in
// libraries and their certificate files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "certs/ca_certs.h"
#include "certs/ca_table.h"
#include "frame/last_error.h"
#include "platform/win32/module.h"
#include "support/cert_maker.h"
#include "support/process.h"

namespace {

using testsupport::CertSpec;
using testsupport::MadeCert;

// Fixture with one signing and one encryption certificate, made once for the suite and shared
// read-only by the tests. Each test gets an empty KEYSIGN_HOME of its own, so the files it puts
// there are the only certificates the libraries can answer with.
class AuthorityCerts : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    CertSpec sign;
    sign.subject = {{"C", "CN", testsupport::StringKind::Printable}, {"CN", "签名证书"}};
    sign.serial = {0x01, 0x02};
    sign.extensions = {{"2.5.29.15", testsupport::KeyUsageValue(0xC0), true}};
    sign_ = new MadeCert(testsupport::MakeCert(sign));
    // Starting from a copy keeps everything but subject, serial and key usage the same in both
    // certificates.
    CertSpec enc = sign;
    enc.subject = {{"C", "CN", testsupport::StringKind::Printable}, {"CN", "Encryption"}};
    enc.serial = {0x03};
    enc.extensions = {{"2.5.29.15", testsupport::KeyUsageValue(0x30), true}};
    enc_ = new MadeCert(testsupport::MakeCert(enc));
  }
  static void TearDownTestSuite() {
    delete sign_;
    delete enc_;
  }
  void SetUp() override {
    BuildCaTable();
    // Starting from 0 lets a test prove that a call stored no error.
    frame::SetLastError(0);
  }

  // Writes $KEYSIGN_HOME/ca/<library>/<file>.
  void Put(const std::string& library, const char* file, const std::string& bytes) {
    // An existing directory is no error here, so a test can put several files for one library.
    std::filesystem::create_directories(home_.File("ca/" + library));
    testsupport::WriteFile(home_.File("ca/" + library + "/" + file), bytes);
  }
  static std::string Der(const MadeCert& c) { return std::string(c.der.begin(), c.der.end()); }

  static std::vector<CertRecord> Collect() {
    std::vector<CertRecord> out;
    ZEmuCA_GetCertList(&out);
    return out;
  }

  // Must be declared before homeEnv_, whose initialiser reads its path; the environment is then
  // also restored before the directory goes.
  testsupport::TempDir home_;
  testsupport::ScopedEnv homeEnv_{"KEYSIGN_HOME", home_.path()};
  testsupport::ScopedEnv deviceEnv_{"KEYSIGN_DEVICE_DIR", KEYSIGN_DEVICE_DIR_FOR_TESTS};
  static inline MadeCert* sign_ = nullptr;
  static inline MadeCert* enc_ = nullptr;
};

TEST_F(AuthorityCerts, NoLibrariesAppendNothing) {
  testsupport::TempDir empty;
  // Overrides the fixture's device directory for this test only. The certificate file is still put
  // in place, so the missing library alone accounts for the empty result.
  testsupport::ScopedEnv dir("KEYSIGN_DEVICE_DIR", empty.path());
  Put("BJCA_Certificate", "sign.cer", Der(*sign_));
  std::vector<CertRecord> out(1);
  // A marker in an existing entry shows that the call appends to the list and neither clears nor
  // rewrites it, which Collect could not show because it starts empty.
  out[0].certType = 9;
  ZEmuCA_GetCertList(&out);
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].certType, 9);
}

TEST_F(AuthorityCerts, LibrariesWithoutCertificatesAppendNothing) {
  EXPECT_TRUE(Collect().empty());
  // Finding no certificate is a normal outcome and stores no error.
  EXPECT_EQ(g_lastError, 0);
}

TEST_F(AuthorityCerts, RowsInOrderSigningBeforeEncryption) {
  // The three files hold PEM, DER and Base64 with a trailing newline; the records must carry the
  // same plain Base64 whatever the form.
  Put("BJCA_Certificate", "sign.cer", sign_->Pem());
  Put("BJCA_Certificate", "enc.cer", Der(*enc_));
  Put("SZCA_Certificate", "enc.cer", enc_->Base64() + "\n");
  const auto out = Collect();
  ASSERT_EQ(out.size(), 3u);
  // certType 2 is a signing certificate, 1 an encryption one.
  EXPECT_EQ(out[0].certType, 2);
  EXPECT_EQ(std::string(out[0].strCertBase64), sign_->Base64());
  // The subject was built as C then CN; the record's text runs the other way and is in GBK.
  EXPECT_EQ(std::string(out[0].strCertDN), testsupport::Gbk("CN=签名证书,C=CN"));
  // Serial bytes 01 02 become hex digits with the leading zero kept.
  EXPECT_EQ(std::string(out[0].strCertSN), "0102");
  EXPECT_EQ(out[1].certType, 1);
  EXPECT_EQ(std::string(out[1].strCertBase64), enc_->Base64());
  EXPECT_EQ(std::string(out[1].strCertDN), "CN=Encryption,C=CN");
  EXPECT_EQ(out[2].certType, 1);
  EXPECT_EQ(std::string(out[2].strCertSN), "03");
  for (const CertRecord& r : out) {
    EXPECT_EQ(r.certAlg, 2);
    EXPECT_EQ(std::string(r.strCSPname), "");
    EXPECT_EQ(std::string(r.strDevKeyID), "");
    EXPECT_NE(std::string(r.strValidFrom), "");
  }
  EXPECT_EQ(g_lastError, 0);
}

TEST_F(AuthorityCerts, AnEmptyAnswerForSigningStillAsksForEncryption) {
  // An empty file differs from a missing one: the library does answer, but with no text. No record
  // comes of it, and the encryption certificate must still be fetched.
  Put("pirazemu", "sign.cer", "");
  Put("pirazemu", "enc.cer", Der(*enc_));
  const auto out = Collect();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].certType, 1);
  EXPECT_EQ(std::string(out[0].strIssuerDN), "CN=Encryption,C=CN");
}

TEST_F(AuthorityCerts, ATextThatIsNoCertificateGivesABareRecord) {
  Put("SZCA_Certificate", "sign.cer", "bm90IGEgY2VydGlmaWNhdGU=");
  const auto out = Collect();
  ASSERT_EQ(out.size(), 1u);
  // Type and algorithm are filled without a readable certificate, and the text is kept as
  // delivered; only the fields parsed from it stay empty.
  EXPECT_EQ(out[0].certType, 2);
  EXPECT_EQ(out[0].certAlg, 2);
  EXPECT_EQ(std::string(out[0].strCertBase64), "bm90IGEgY2VydGlmaWNhdGU=");
  EXPECT_EQ(std::string(out[0].strCertDN), "");
  EXPECT_EQ(std::string(out[0].strCertSN), "");
}

TEST_F(AuthorityCerts, CertificatesTooLongForTheRecordAreSkipped) {
  CertSpec big;
  big.key = testsupport::KeyKind::Rsa4096;
  big.subject = {{"CN", "Big"}};
  // The large key and the 600-character extension push the Base64 text past 2047 characters. 2048
  // characters correspond to 1536 bytes of DER, and the assertion below checks that the size is
  // really reached.
  big.extensions = {{"1.2.3.4", testsupport::Utf8StringValue(std::string(600, 'x')), false}};
  const MadeCert made = testsupport::MakeCert(big);
  ASSERT_GE(made.Base64().size(), 2048u);
  Put("BJCA_Certificate", "sign.cer", Der(made));
  Put("BJCA_Certificate", "enc.cer", made.Pem());
  EXPECT_TRUE(Collect().empty());
}

TEST_F(AuthorityCerts, AnswersWithoutRoomForATerminatorAreDropped) {
  testsupport::ScopedEnv dir("KEYSIGN_DEVICE_DIR", KEYSIGN_OVERLONG_CA_DIR);
  const auto out = Collect();  // 2048 characters for signing, 2047 for encryption
  // 2047 characters and a terminator just fill 2048 bytes; 2048 characters leave no room for the
  // terminator, so that answer goes.
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].certType, 1);
  EXPECT_EQ(std::string(out[0].strCertBase64), std::string(2047, 'A'));
}

using ZemuGetCert = int (*)(int, char*, int*);

TEST_F(AuthorityCerts, StandInAnswersAreBounded) {
  HMODULE module = LoadLibraryA("pirazemu.dll");
  ASSERT_NE(module, nullptr);
  auto getCert = platform::GetProc<ZemuGetCert>(module, "ZEMU_GetCert");
  ASSERT_NE(getCert, nullptr);
  char buf[2048] = {};
  int len = 0;
  // Kind 2 asks for the signing certificate. A refused call must leave the length at 0.
  EXPECT_NE(getCert(2, buf, &len), 0);  // no file
  EXPECT_EQ(len, 0);
  EXPECT_NE(getCert(3, buf, &len), 0);
  EXPECT_NE(getCert(2, nullptr, &len), 0);
  EXPECT_NE(getCert(2, buf, nullptr), 0);

  // The longest answer that fits a 2048-byte buffer with its terminator.
  Put("pirazemu", "sign.cer", std::string(2047, 'Q'));
  ASSERT_EQ(getCert(2, buf, &len), 0);
  EXPECT_EQ(len, 2047);
  EXPECT_EQ(std::string(buf), std::string(2047, 'Q'));

  // One character more must be refused as a whole, not cut short.
  Put("pirazemu", "sign.cer", std::string(2048, 'R'));
  std::string untouched(2048, '\0');
  // Still 2047 from the call before, so it is reset to make the check below meaningful.
  len = 0;
  EXPECT_NE(getCert(2, untouched.data(), &len), 0);
  EXPECT_EQ(len, 0);
  EXPECT_EQ(untouched, std::string(2048, '\0'));
  FreeLibrary(module);
}

}  // namespace
