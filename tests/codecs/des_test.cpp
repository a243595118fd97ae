// DesRun against an independent model of the cipher (tests/codecs/des_model.py),
// whose standard mode is itself checked against FIPS 46 and OpenSSL.
#include <gtest/gtest.h>

#include <openssl/rand.h>

#include <string>
#include <vector>

#include "codecs/des.h"
#include "support/bytes.h"
#include "support/process.h"

namespace {

using testsupport::Bytes;
using testsupport::FromHex;
using testsupport::ToHex;

Bytes Random(size_t n) {
  Bytes b(n);
  RAND_bytes(b.data(), static_cast<int>(n));
  return b;
}

Bytes Des(const Bytes& in, const Bytes& key, bool decrypt) {
  Bytes out(in.size(), 0xAA);
  EXPECT_EQ(DesRun(out.data(), in.data(), static_cast<int>(in.size()), key.data(), static_cast<int>(key.size()),
                   decrypt ? 1 : 0),
            1);
  return out;
}

const std::string kModel = std::string(KEYSIGN_SOURCE_DIR) + "/tests/codecs/des_model.py";

std::string Model(const std::string& args) {
  auto r = testsupport::Run("python3 " + testsupport::ShellQuote(kModel) + " " + args);
  EXPECT_EQ(r.exitCode, 0) << args;
  return r.out.substr(0, r.out.find('\n'));
}

const Bytes kText = FromHex("4e6f77206973207468652074696d6520666f7220616c6c20");  // "Now is the time for all "

// Known answers of the seal cipher, as the model gives them.
TEST(Des, KnownAnswers) {
  EXPECT_EQ(ToHex(Des(kText, FromHex("0123456789abcdef"), false)), "4423cffd32b387f360afc6b29777d640ead5b2268b93a057");
  EXPECT_EQ(ToHex(Des(kText, FromHex("0123456789abcdeffedcba9876543210"), false)),
            "0024583ba7d9e5693eb30ad80caf0b0e7abe55cd08a71508");
}

TEST(Des, AgreesWithTheModelForShortSingleAndTripleKeys) {
  if (!testsupport::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
  ASSERT_EQ(Model("--self-test"), "ok");  // the model's tables give the FIPS 46 answer
  for (size_t keyLen : {8u, 16u, 8u, 16u, 3u, 12u, 20u}) {
    SCOPED_TRACE(keyLen);
    const Bytes key = Random(keyLen);
    const Bytes data = Random(8 * (1 + keyLen % 5));
    const Bytes modelKey(key.begin(), key.begin() + static_cast<long>(std::min<size_t>(keyLen, 16)));
    EXPECT_EQ(ToHex(Des(data, key, false)), Model("enc " + ToHex(modelKey) + " " + ToHex(data)));
    EXPECT_EQ(ToHex(Des(data, key, true)), Model("dec " + ToHex(modelKey) + " " + ToHex(data)));
  }
}

// The model's standard mode is plain DES, as OpenSSL computes it; the seal
// cipher gives other results for the same key and data.
TEST(Des, ModelsStandardModeIsOpenSslsDesAndDiffersFromOurs) {
  if (!testsupport::HaveTool("python3") || !testsupport::HaveTool("openssl")) GTEST_SKIP() << "tools missing";
  const Bytes key = Random(8), data = Random(24);
  auto ssl = testsupport::Run("openssl enc -des-ecb -provider legacy -provider default -nopad -K " + ToHex(key) +
                                  " | od -An -v -tx1 | tr -d ' \\n'",
                              std::string(data.begin(), data.end()));
  if (ssl.exitCode != 0 || ssl.out.empty()) GTEST_SKIP() << "no DES in OpenSSL";
  const std::string standard = Model("--standard enc " + ToHex(key) + " " + ToHex(data));
  EXPECT_EQ(standard, ssl.out);
  EXPECT_NE(ToHex(Des(data, key, false)), standard);
}

TEST(Des, DecryptInvertsEncryptAndEqualHalvesGiveSingleDes) {
  for (size_t keyLen : {8u, 16u}) {
    const Bytes key = Random(keyLen), data = Random(64);
    EXPECT_EQ(Des(Des(data, key, false), key, true), data);
    EXPECT_EQ(Des(Des(data, key, true), key, false), data);
  }
  const Bytes half = Random(8);
  Bytes doubled = half;
  doubled.insert(doubled.end(), half.begin(), half.end());
  const Bytes data = Random(32);
  EXPECT_EQ(Des(data, doubled, false), Des(data, half, false));
  EXPECT_EQ(Des(data, doubled, true), Des(data, half, true));
  // A short key is filled with zeros; bytes beyond 16 are ignored.
  EXPECT_EQ(Des(data, FromHex("0102"), false), Des(data, FromHex("0102000000000000"), false));
  EXPECT_EQ(Des(data, FromHex("0102030405060708090a"), false),
            Des(data, FromHex("0102030405060708090a000000000000"), false));
  EXPECT_EQ(Des(data, FromHex("0102030405060708090a0b0c0d0e0f10ffff"), false),
            Des(data, FromHex("0102030405060708090a0b0c0d0e0f10"), false));
}

TEST(Des, TailShorterThanABlockStaysAsItIs) {
  const Bytes key = Random(16), in = Random(20);
  Bytes out(20, 0x5A);
  ASSERT_EQ(DesRun(out.data(), in.data(), 20, key.data(), 16, 0), 1);
  EXPECT_EQ(Bytes(out.begin() + 16, out.end()), Bytes(4, 0x5A));
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 16), Des(Bytes(in.begin(), in.begin() + 16), key, false));

  Bytes inPlace = in;
  ASSERT_EQ(DesRun(inPlace.data(), inPlace.data(), 20, key.data(), 16, 1), 1);
  EXPECT_EQ(Bytes(inPlace.begin() + 16, inPlace.end()), Bytes(in.begin() + 16, in.end()));
  EXPECT_EQ(Bytes(inPlace.begin(), inPlace.begin() + 16), Des(Bytes(in.begin(), in.begin() + 16), key, true));
}

TEST(Des, RefusesWithoutWriting) {
  const Bytes key = Random(16), in = Random(16);
  Bytes out(16, 0x11);
  EXPECT_EQ(DesRun(out.data(), in.data(), 7, key.data(), 16, 0), 0);
  EXPECT_EQ(DesRun(nullptr, in.data(), 16, key.data(), 16, 0), 0);
  EXPECT_EQ(DesRun(out.data(), nullptr, 16, key.data(), 16, 0), 0);
  EXPECT_EQ(DesRun(out.data(), in.data(), 16, nullptr, 16, 0), 0);
  EXPECT_EQ(DesRun(out.data(), in.data(), 16, key.data(), -1, 0), 0);
  EXPECT_EQ(DesRun(out.data(), in.data(), -8, key.data(), 16, 0), 0);
  EXPECT_EQ(out, Bytes(16, 0x11));
}

}  // namespace
