// GetUselist over the software token of the device table, the software "MY"
// store and an authority's stand-in library, all in one home.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "keys/device_table.h"
#include "keysign.h"
#include "support/cert_maker.h"
#include "support/process.h"
#include "support/softskf.h"
#include "support/store_fixture.h"

namespace {

using testsupport::CertSpec;
using testsupport::KeyKind;
using testsupport::MadeCert;
using testsupport::StoredCertSpec;

constexpr char kProvider[] = "Microsoft Enhanced Cryptographic Provider v1.0";

MadeCert Cert(KeyKind key, const std::string& cn, uint8_t serial, uint8_t usage) {
  CertSpec spec;
  spec.key = key;
  spec.subject = {{"C", "CN", testsupport::StringKind::Printable}, {"CN", cn}};
  spec.serial = {0x0A, serial};
  if (usage) spec.extensions.push_back({"2.5.29.15", testsupport::KeyUsageValue(usage), true});
  return testsupport::MakeCert(spec);
}

std::string Item(const std::string& csp, const std::string& sn, const char* type, const char* alg,
                 const std::string& cn) {
  return "csp://" + csp + "/MY?CERT_SN=" + sn + "&CERT_TYE=" + type + "&&CERT_ALG_TYE=" + alg + "&&&CN=" + cn +
         ",C=CN";
}

class Uselist : public ::testing::Test {
 protected:
  void SetUp() override { g_deviceTable.clear(); }
  void TearDown() override { g_deviceTable.clear(); }

  void AuthorityCert(const MadeCert& cert) {
    std::filesystem::create_directories(token_.home.File("ca/BJCA_Certificate"));
    testsupport::WriteFile(token_.home.File("ca/BJCA_Certificate/sign.cer"), cert.Base64());
  }

  testsupport::SoftSkfToken token_;  // sets $KEYSIGN_HOME to its home
};

TEST_F(Uselist, EverySourceInOrderJoinedByBars) {
  token_.WriteDeviceTable("Soft CSP");
  token_.ImportCertificate(Cert(KeyKind::Sm2, "TokenSign", 0x01, 0xC0).der, true);
  token_.ImportCertificate(Cert(KeyKind::Sm2, "TokenEnc", 0x02, 0x30).der, false);
  testsupport::AddStoreCert(Cert(KeyKind::Rsa2048, "StoreSign", 0x03, 0x80));
  testsupport::AddStoreCert(Cert(KeyKind::Rsa2048, "StoreEnc", 0x04, 0x30));
  testsupport::AddStoreCert(Cert(KeyKind::Sm2, "StoreNoUsage", 0x05, 0));
  StoredCertSpec other;
  other.provider = "Other Provider";
  testsupport::AddStoreCert(Cert(KeyKind::Rsa2048, "NotMicrosoft", 0x06, 0x80), other);
  AuthorityCert(Cert(KeyKind::Sm2, "Authority", 0x07, 0xC0));

  CString out;
  ASSERT_EQ(GetUselist(out), 0);
  EXPECT_EQ(out.str(), Item("Soft CSP", "0A01", "Sign", "SM2", "TokenSign") + "||" +
                           Item("Soft CSP", "0A02", "Enc", "SM2", "TokenEnc") + "||" +
                           Item(kProvider, "0A03", "Sign", "RSA", "StoreSign") + "||" +
                           Item(kProvider, "0A04", "Enc", "RSA", "StoreEnc") + "||" +
                           Item(kProvider, "0A05", "Sign", "SM2", "StoreNoUsage") + "||" +
                           Item("", "0A07", "Sign", "SM2", "Authority"));
}

TEST_F(Uselist, TheListIsAppendedToWhatTheStringHeld) {
  testsupport::AddStoreCert(Cert(KeyKind::Rsa2048, "Only", 0x03, 0x80));
  const std::string item = Item(kProvider, "0A03", "Sign", "RSA", "Only");
  CString out;
  ASSERT_EQ(GetUselist(out), 0);
  EXPECT_EQ(out.str(), item);
  ASSERT_EQ(GetUselist(out), 0);
  EXPECT_EQ(out.str(), item + "||" + item);
  CString held("held");
  ASSERT_EQ(GetUselist(held), 0);
  EXPECT_EQ(held.str(), "held||" + item);
}

TEST_F(Uselist, NothingReachableLeavesTheStringAlone) {
  StoredCertSpec other;
  other.provider = "Other Provider";
  testsupport::AddStoreCert(Cert(KeyKind::Rsa2048, "NotMicrosoft", 0x06, 0x80), other);
  CString out("held");
  EXPECT_EQ(GetUselist(out), -102);
  EXPECT_EQ(out.str(), "held");
}

}  // namespace
