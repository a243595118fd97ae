// CheckCA and GetHTDevcsforfirstdev over the stand-in HaiTai keys,
// provisioned with "keysign hs" in a home of their own.
#include <gtest/gtest.h>

#include <string>

#include "certs/hs_queries.h"
#include "keysign.h"
#include "support/cert_maker.h"
#include "support/process.h"

namespace {

using testsupport::CertSpec;
using testsupport::MadeCert;
using testsupport::ShellQuote;
using testsupport::StringKind;

constexpr const char* kReader = "Haitai HaiKey HID 0";

class HsQueries : public ::testing::Test {
 protected:
  // Runs "keysign hs ARGS" in the test's home.
  void Hs(const std::string& args) {
    ASSERT_EQ(testsupport::Run(std::string(KEYSIGN_CLI) + " hs " + args + " 2>&1").exitCode, 0) << args;
  }
  // A key in a reader, present unless state says otherwise.
  void Init(const std::string& reader, const std::string& more = "") {
    Hs("init --reader " + ShellQuote(reader) + " --pin 123456 " + more);
  }
  // A signing certificate issued by a CA of that organisation.
  std::string CertIssuedBy(const std::string& org, const std::string& name) {
    CertSpec caSpec;
    caSpec.subject = {{"C", "CN", StringKind::Printable}, {"O", org}, {"CN", org + " Root"}};
    const MadeCert ca = testsupport::MakeCert(caSpec);
    CertSpec spec;
    spec.subject = {{"C", "CN", StringKind::Printable}, {"CN", name}};
    const MadeCert made = testsupport::MakeCert(spec, &ca);
    const std::string file = work_.File(name + ".der");
    testsupport::WriteFile(file, std::string(made.der.begin(), made.der.end()));
    return file;
  }
  void Import(const std::string& reader, const std::string& container, const std::string& certOption,
              const std::string& certFile) {
    Hs("import --reader " + ShellQuote(reader) + " --container " + container + " --pin 123456 --flags 1 " +
       certOption + " " + ShellQuote(certFile));
  }
  std::string ReaderFile(const std::string& reader, const std::string& name) const {
    return home_.File("hs/" + reader + "/" + name);
  }

  testsupport::TempDir home_, work_;
  testsupport::ScopedEnv homeEnv_{"KEYSIGN_HOME", home_.path()};
};

TEST_F(HsQueries, DeviceSerialIsTheDsnOrElseTheSerialBytes) {
  struct Case {
    const char* name;
    std::string init;
    std::string dsnFile;  // written over the key's DSN when not empty
    int result;
    std::string serial;
  } cases[] = {
      {"Dsn", "--dsn HT0001 --serial 0102030405ab0c0d", "", 0, "HT0001"},
      {"DsnOfThe64Bytes", "--dsn " + std::string(64, 'D'), "", 0, std::string(64, 'D')},
      {"NoDsn", "--serial 0102030405ab0c0d", "", 0, "12345abcd"},
      {"ZeroSerialBytes", "--serial 00000000000000ff", "", 0, "0000000ff"},
      // A DSN longer than the 64-byte buffer is not read into it.
      {"DsnPastTheBuffer", "--serial 0a0b0c0d0e0f1011", std::string(100, 'L'), 0, "abcdef1011"},
      {"KeyNotPresent", "--state 0x10 --dsn HT0002", "", -1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::Run("rm -rf " + ShellQuote(home_.File("hs")));
    Init(kReader, c.init);
    if (!c.dsnFile.empty()) testsupport::WriteFile(ReaderFile(kReader, "dsn"), c.dsnFile);
    CString out("before");
    EXPECT_EQ(GetHTDevcsforfirstdev(out), c.result);
    EXPECT_EQ(out.str(), c.serial);
    EXPECT_EQ(HaiTaiDeviceSerial().str(), c.serial);
  }
}

TEST_F(HsQueries, DeviceSerialReadsOnlyTheHaiTaiReader) {
  CString out("before");
  EXPECT_EQ(GetHTDevcsforfirstdev(out), -1);  // no key at all
  EXPECT_EQ(out.str(), "");
  Init("Other Reader", "--dsn ELSEWHERE");
  out = "before";
  EXPECT_EQ(GetHTDevcsforfirstdev(out), -1);
  EXPECT_EQ(out.str(), "");
}

TEST_F(HsQueries, CheckCaLooksAtTheFirstContainersSigningCertificate) {
  const std::string qova = CertIssuedBy("QOVA", "qova-user");
  const std::string other = CertIssuedBy("QOVAX", "other-user");
  EXPECT_EQ(CheckCA(), -1);  // no reader

  Init(kReader);
  Import(kReader, "a", "--sign-cert", other);
  Import(kReader, "b", "--sign-cert", qova);
  EXPECT_EQ(CheckCA(), -1);  // the mark is in the second container only

  Import(kReader, "a", "--enc-cert", qova);
  EXPECT_EQ(CheckCA(), -1);  // ... or on the encryption certificate

  Init("Reader Z");
  Import("Reader Z", "c", "--sign-cert", qova);
  EXPECT_EQ(CheckCA(), 0);  // a later reader's key

  Init("Reader Z", "--state 0x10");
  EXPECT_EQ(CheckCA(), -1);  // that key taken out
}

TEST_F(HsQueries, CheckCaSkipsKeysWithoutContainersOrCertificates) {
  const std::string qova = CertIssuedBy("QOVA", "qova-user");
  Init("A Empty");
  Init("B EncOnly");
  Import("B EncOnly", "c", "--enc-cert", qova);
  Init("C Good");
  Import("C Good", "c", "--sign-cert", qova);
  EXPECT_EQ(CheckCA(), 0);
}

}  // namespace
