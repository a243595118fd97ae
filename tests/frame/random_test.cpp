// GenRandom and GenRandomEx.
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "codecs/base64.h"
#include "frame/last_error.h"
#include "keysign.h"
#include "platform/cryptoapi/crypt_provider.h"

namespace {

// The generators report failure through the stored code, so each test starts from 0. An injected
// fault stays set until it is removed, hence the reset afterwards.
class Random : public ::testing::Test {
 protected:
  void SetUp() override { frame::SetLastError(0); }
  void TearDown() override {
    platform::testing::SetProviderFault(platform::testing::ProviderFault::None);
    frame::SetLastError(0);
  }
};

TEST_F(Random, HexAndBase64Forms) {
  CString hex;
  GenRandom(8, hex);
  // Each byte takes two digits, so 8 bytes give 16.
  ASSERT_EQ(hex.GetLength(), 16);
  for (char c : hex.str()) EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << hex.str();

  CString b64;
  GenRandomEx(8, b64);
  // Base64 writes 3 bytes as 4 characters: 8 bytes make two full groups and one of 2 bytes, so 12
  // characters with exactly one '=' at the end.
  ASSERT_EQ(b64.GetLength(), 12);
  EXPECT_EQ(b64.str().back(), '=');
  EXPECT_NE(b64.str()[10], '=');
  CBase64Coder coder;
  coder.Decode(b64.GetString());
  EXPECT_EQ(coder.DecodedLength(), 8u);

  // Zero is a valid length: the old text is replaced by an empty string and no error is stored.
  CString none("old");
  GenRandom(0, none);
  EXPECT_EQ(none, "");
  EXPECT_EQ(GetErrorCode(), 0);
}

TEST_F(Random, OutputsDiffer) {
  std::set<std::string> seen;
  for (int i = 0; i < 16; ++i) {
    CString out;
    GenRandom(16, out);
    seen.insert(out.str());
  }
  EXPECT_EQ(seen.size(), 16u);
}

struct Failure {
  platform::testing::ProviderFault fault;
  int len;
  int code;
};

TEST_F(Random, FailuresStoreTheirCodeAndLeaveTheString) {
  using platform::testing::ProviderFault;
  // INT_MAX / 2 + 1 is 1073741824, the first length whose two digits per byte no longer fit an
  // int. The Base64 form is held to the same limit although its text is shorter.
  const Failure cases[] = {
      {ProviderFault::AcquireFails, 8, err::kOpenCsp},
      {ProviderFault::GenRandomFails, 8, err::kGenRandom},
      {ProviderFault::None, -1, err::kParam},
      {ProviderFault::None, INT_MIN, err::kParam},
      {ProviderFault::None, INT_MAX / 2 + 1, err::kParam},
      {ProviderFault::None, INT_MAX, err::kParam},
  };
  for (const auto& c : cases) {
    for (auto* fn : {&GenRandom, &GenRandomEx}) {
      SCOPED_TRACE(c.len);
      platform::testing::SetProviderFault(c.fault);
      frame::SetLastError(0);
      CString out("kept");
      fn(c.len, out);
      EXPECT_EQ(GetErrorCode(), c.code);
      EXPECT_EQ(out, "kept");
    }
  }
}

}  // namespace
