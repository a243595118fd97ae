/*
 * Checks the digests against known answers and the mapping from OIDs to hash kinds. HexDigest
 * feeds a text to a Digest piece by piece, finishes it and returns lower-case hex, which the tests
 * compare with the expected strings.
 */
#include "platform/openssl/digest.h"

#include <gtest/gtest.h>

#include <string>

#include "codecs/hex.h"

namespace {

// Empty text never enters the loop, so Final is then called without any Update.
std::string HexDigest(platform::HashKind kind, const std::string& text) {
  platform::Digest d(kind);
  // Fed in uneven pieces to cross the block boundaries.
  for (size_t i = 0; i < text.size(); i += 7) {
    // The last piece is whatever is left: 26 letters go in as 7, 7, 7 and 5 bytes.
    EXPECT_TRUE(d.Update({reinterpret_cast<const uint8_t*>(text.data()) + i, std::min<size_t>(7, text.size() - i)}));
  }
  auto out = d.Final();
  EXPECT_TRUE(out);
  std::string hex;
  for (uint8_t b : *out) {
    static const char digits[] = "0123456789abcdef";
    // The high four bits come first, so 0x83 gives "83".
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}

TEST(Md2, Rfc1319TestSuite) {
  const struct {
    std::string text, digest;
  } cases[] = {
      {"", "8350e5a3e24c153df2275c9f80692773"},
      {"a", "32ec01ec4a6dac72c0ab96fb34c0b5d1"},
      {"abc", "da853b0d3f88d99b30283a69e6ded6bb"},
      {"message digest", "ab4f496bfb2a530b219ff33031fe06b0"},
      {"abcdefghijklmnopqrstuvwxyz", "4e8ddff3650292ab5a4108c3aa47940b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "da33def2a42df13975352846c30338cd"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "d5976f79d83d3a0dc9806c3c66f3efd8"},
  };
  for (const auto& c : cases) EXPECT_EQ(HexDigest(platform::HashKind::Md2, c.text), c.digest) << c.text;
}

TEST(Digest, OidsAndOtherKinds) {
  EXPECT_EQ(HexDigest(platform::HashKind::Md5, "abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(HexDigest(platform::HashKind::Sha1, "abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(platform::HashKindOfOid("1.2.840.113549.2.2"), platform::HashKind::Md2);
  EXPECT_EQ(platform::HashKindOfOid("1.3.14.3.2.26"), platform::HashKind::Sha1);
  // An OID that maps to no kind yields an empty result rather than a default.
  EXPECT_FALSE(platform::HashKindOfOid("1.2.156.10197.1.401"));
}

}  // namespace
