// The seal key setting.
#include "seals/seal_key.h"

#include <gtest/gtest.h>

#include <string>

#include "support/process.h"

namespace {

struct KeyCase {
  const char* value;  // NULL: unset
  bool accepted;
};

TEST(SealKeySetting, Takes32HexDigitsAndRefusesAllElse) {
  const KeyCase cases[] = {
      {nullptr, true},
      {"", true},
      {"000102030405060708090a0b0c0d0e0f", true},
      {"000102030405060708090A0B0C0D0E0F", true},
      {"000102030405060708090a0b0c0d0e0", false},    // 31 digits
      {"000102030405060708090a0b0c0d0e0f0", false},  // 33
      {"000102030405060708090a0b0c0d0e0g", false},
      {"0x0102030405060708090a0b0c0d0e0f", false},
      {" 00102030405060708090a0b0c0d0e0f", false},
      {"00010203 405060708090a0b0c0d0e0f", false},
      {"0001020304050607", false},  // K1 alone
      {"default", false},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    testsupport::ScopedEnv env(kSealKeySetting, c.value);
    std::string problem;
    const auto key = SealKeyFromSetting(&problem);
    EXPECT_EQ(key.has_value(), c.accepted);
    if (!c.accepted) {
      EXPECT_EQ(problem, "KEYSIGN_SEAL_KEY must be 32 hexadecimal digits (K1 then K2)");
    } else if (c.value && *c.value) {
      for (size_t i = 0; i < 16; ++i) EXPECT_EQ((*key)[i], i);
    } else {
      EXPECT_EQ(*key, kDefaultSealKey);
    }
  }
}

}  // namespace
