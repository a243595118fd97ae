// CheckPfxCertInIE over the software "MY" store of a home of its own.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "keysign.h"
#include "platform/cryptoapi/store_file.h"
#include "support/cert_maker.h"
#include "support/process.h"
#include "support/store_fixture.h"

namespace {

using testsupport::CertSpec;
using testsupport::Gbk;
using testsupport::MadeCert;
using testsupport::NameAttr;

MadeCert Cert(std::vector<NameAttr> subject) {
  CertSpec spec;
  spec.subject = std::move(subject);
  return testsupport::MakeCert(spec);
}

class StoreCnCheck : public ::testing::Test {
 protected:
  testsupport::TempDir home_;
  testsupport::ScopedEnv homeEnv_{"KEYSIGN_HOME", home_.path()};
};

TEST_F(StoreCnCheck, FindsAStoreCertificateByItsExactCn) {
  testsupport::AddStoreCert(Cert({{"O", "Org"}, {"CN", "Alice"}}));
  testsupport::AddStoreCert(Cert({{"CN", "张三"}}));
  testsupport::AddStoreCert(Cert({{"O", "No Common Name"}}));  // its CN reads as ""
  testsupport::StoredCertSpec noKey;
  noKey.provider = "";
  noKey.withKey = false;
  testsupport::AddStoreCert(Cert({{"CN", "Keyless"}}), noKey);
  testsupport::StoredCertSpec elsewhere;
  elsewhere.physical = "Other";
  testsupport::AddStoreCert(Cert({{"CN", "Elsewhere"}}), elsewhere);

  const std::string zhang = Gbk("张三");
  const struct {
    const char* cn;
    int result;
  } cases[] = {
      {"Alice", -1}, {zhang.c_str(), -1}, {"Keyless", -1}, {"alice", 0},     {"Ali", 0},
      {"Org", 0},    {"Elsewhere", 0},    {"", 0},         {nullptr, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CheckPfxCertInIE(c.cn), c.result) << (c.cn ? c.cn : "(null)");
  }
}

TEST_F(StoreCnCheck, AnEmptyStoreHasNoneAndAStoreThatDoesNotReadIsMinusTwo) {
  EXPECT_EQ(CheckPfxCertInIE("Alice"), 0);
  const std::filesystem::path file = platform::store::StoreFilePath();
  std::filesystem::create_directories(file.parent_path());
  testsupport::WriteFile(file, "keysign-store 9\n");
  EXPECT_EQ(CheckPfxCertInIE("Alice"), -2);
  EXPECT_EQ(CheckPfxCertInIE(""), -2);
}

}  // namespace
