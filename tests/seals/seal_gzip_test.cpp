// gzip into and out of the seal routines' blocks, against the gzip tool.
#include "seals/seal_gzip.h"

#include <gtest/gtest.h>

#include <string>

#include "codecs/little_endian.h"
#include "support/process.h"

namespace {

using Block = std::vector<BYTE>;

std::string Gunzip(const Block& data, int len, size_t maxOutput = CGzipDecompressor::kDefaultMaxOutput) {
  Block out{7, 7};
  int outLen = -1;
  EXPECT_EQ(GzipDecompressToGlobal(data.empty() ? nullptr : data.data(), len, out, &outLen, maxOutput), 0);
  EXPECT_EQ(out.size(), static_cast<size_t>(outLen) + 1);
  EXPECT_EQ(out.back(), 0);  // the output is followed by a zero byte
  return std::string(out.begin(), out.begin() + outLen);
}

Block Bytes(const std::string& s) { return Block(s.begin(), s.end()); }

TEST(SealGzip, CompressesToAMemberTheGzipToolReads) {
  if (!testsupport::HaveTool("gunzip")) GTEST_SKIP() << "gunzip missing";
  std::string text;
  for (int i = 0; i < 3000; ++i) text += "seal " + std::to_string(i % 13);
  Block out{1};
  int outLen = -1;
  EXPECT_EQ(
      GzipCompressToGlobal(reinterpret_cast<const BYTE*>(text.data()), static_cast<int>(text.size()), out, &outLen), 0);
  ASSERT_EQ(out.size(), static_cast<size_t>(outLen));
  EXPECT_LT(outLen, static_cast<int>(text.size()) / 10);
  const auto back = testsupport::Run("gunzip -c", std::string(out.begin(), out.end()));
  EXPECT_EQ(back.exitCode, 0);
  EXPECT_EQ(back.out, text);

  EXPECT_EQ(GzipCompressToGlobal(nullptr, 5, out, &outLen), 0);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(outLen, 0);
}

TEST(SealGzip, DecompressesWhateverTheDecompressorGives) {
  if (!testsupport::HaveTool("gzip")) GTEST_SKIP() << "gzip missing";
  const std::string text = "Base64 text of a seal, twice: Base64 text of a seal";
  const Block member = Bytes(testsupport::Run("gzip -c -n", text).out);
  EXPECT_EQ(Gunzip(member, static_cast<int>(member.size())), text);

  // Padding after the member is copied after its output.
  Block padded = member;
  padded.insert(padded.end(), 5, 0);
  EXPECT_EQ(Gunzip(padded, static_cast<int>(padded.size())), text + std::string(5, '\0'));
  // Input without the gzip magic comes out as it is.
  EXPECT_EQ(Gunzip(Bytes("plain"), 5), "plain");
  // The output stops at the limit.
  EXPECT_EQ(Gunzip(member, static_cast<int>(member.size()), 10), text.substr(0, 10));
  EXPECT_EQ(Gunzip({}, 5), "");
}

TEST(SealGzip, WithLengthZeroTheDataCarriesItsLength) {
  const std::string twenty = "twenty bytes follow!";
  ASSERT_EQ(twenty.size(), 20u);
  Block data(4);
  PutLe32(data.data(), 20);
  data.insert(data.end(), twenty.begin(), twenty.end());
  data.insert(data.end(), {'x', 'y'});  // beyond the length
  EXPECT_EQ(Gunzip(data, 0), twenty);
}

}  // namespace
