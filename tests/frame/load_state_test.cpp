// What the library holds right after load, and the algorithm settings.
#include <gtest/gtest.h>

#include "certs/ca_table.h"
#include "frame/last_error.h"
#include "frame/settings.h"
#include "keys/device_table.h"
#include "keys/skf_session.h"
#include "keysign.h"
#include "rsa/attached_content.h"
#include "support/process.h"

namespace {

// Loads the shared library in a fresh process and asks it for its state.
TEST(LoadState, FreshProcessReportsSuccessAndCode0) {
  // The locale is pinned because the tool's output is compared with UTF-8 text below; under
  // another locale the same message could come out in other bytes.
  const std::string probe = std::string(KEYSIGN_BINARY_DIR) + "/bin/keysign error";
  auto r = testsupport::Run("LC_ALL=C.UTF-8 " + probe);
  ASSERT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "0 成功\n");
}

TEST(LoadState, ProcessWideObjectsHoldTheirInitialValues) {
  // ctest runs every test in a process of its own.
  EXPECT_EQ(g_hashAlgorithm, "SHA1RSA");
  EXPECT_EQ(g_envelopeAlgorithm, "DES3CBC");
  EXPECT_EQ(GetErrorCode(), 0);
  // An assertion rather than an expectation: the lines below index entries 0 to 2 and would read
  // past the end of a shorter table.
  ASSERT_EQ(g_caDllTable.size(), 3u);
  // The table keeps its names as GBK bytes while this source is UTF-8, so the expected name is
  // converted first. The other fields are plain ASCII and compare directly.
  EXPECT_EQ(g_caDllTable[0].name.str(), testsupport::Gbk("北京CA"));
  EXPECT_EQ(g_caDllTable[0].issuerDn, "CN=Beijing SM2 CA,OU=BJCA,O=BJCA,C=CN");
  EXPECT_EQ(g_caDllTable[0].dllName, "BJCA_Certificate.dll");
  EXPECT_EQ(g_caDllTable[1].name.str(), testsupport::Gbk("璞岚CA"));
  EXPECT_EQ(g_caDllTable[1].issuerDn, "CN=testsm2ca,C=CN");
  EXPECT_EQ(g_caDllTable[1].dllName, "pirazemu.dll");
  EXPECT_EQ(g_caDllTable[2].name.str(), testsupport::Gbk("深圳CA"));
  EXPECT_EQ(g_caDllTable[2].issuerDn,
            "CN=SZCA SM2 CA,OU=szca,O=ShenZhen Certificate Authority,L=Shenzhen,S=Guangdong,C=CN");
  EXPECT_EQ(g_caDllTable[2].dllName, "SZCA_Certificate.dll");
  EXPECT_TRUE(g_attachedSignContent.IsEmpty());
  EXPECT_TRUE(g_cachedPin.IsEmpty());
  EXPECT_TRUE(g_deviceTable.empty());
}

TEST(Settings, SetAlgorithmStoresNamesUncheckedAndLeavesTheCode) {
  const CString hash = g_hashAlgorithm, envelope = g_envelopeAlgorithm;
  // A nonzero code is planted first, so the check after the calls shows that SetAlgorithm neither
  // clears nor replaces it.
  frame::SetLastError(err::kSign);
  EXPECT_EQ(SetAlgorithm("MD5RSA", "DESCBC"), 0);
  EXPECT_EQ(g_hashAlgorithm, "MD5RSA");
  EXPECT_EQ(g_envelopeAlgorithm, "DESCBC");
  // A null name is accepted and empties the setting; it does not keep the previous one.
  EXPECT_EQ(SetAlgorithm(nullptr, nullptr), 0);
  EXPECT_TRUE(g_hashAlgorithm.IsEmpty());
  EXPECT_TRUE(g_envelopeAlgorithm.IsEmpty());
  EXPECT_EQ(SetAlgorithm("anything at all", ""), 0);
  EXPECT_EQ(g_hashAlgorithm, "anything at all");
  EXPECT_EQ(GetErrorCode(), err::kSign);
  // The settings are global, so the saved names go back. The checks above are all EXPECTs, which
  // do not leave the test early, so this line is reached even after a failure.
  SetAlgorithm(hash, envelope);
  frame::SetLastError(0);
}

}  // namespace
