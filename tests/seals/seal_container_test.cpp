// The stored seal container: writing, reading, the checks of the reader, and
// the stored form against python's gzip, hashlib, md5sum and the model of
// the seal cipher.
#include "seals/seal_container.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "codecs/des.h"
#include "codecs/little_endian.h"
#include "platform/win32/time.h"
#include "platform/win32/crt_rand.h"
#include "seals/open_seal.h"
#include "seals/seal_add_picture.h"
#include "seals/seal_gzip.h"
#include "seals/seal_key.h"
#include "support/process.h"
#include "support/seal_fixture.h"

namespace {

using testsupport::Bytes;
using testsupport::ShellQuote;

constexpr std::time_t kMarch15 = 1710504000;  // 2024-03-15 12:00 UTC: date code 9004

const std::string kPeer = std::string(KEYSIGN_SOURCE_DIR) + "/tests/seals/seal_peer.py";

class SealContainer : public ::testing::Test {
 protected:
  void SetUp() override { platform::testing::SetFixedTime(kMarch15); }
  void TearDown() override { platform::testing::SetFixedTime(std::nullopt); }

  // A new open container of a width x height picture, stored.
  Bytes StoreNew(int width, int height, WORD flags = 1) {
    const Bytes bmp = testsupport::Bmp24(width, height);
    EXPECT_NE(AddSealPictureRecord(flags, "12345678", "pxrseal", "CompName", "MakeSealName", 1, bmp.data(),
                                   static_cast<int>(bmp.size()), static_cast<WORD>(width), static_cast<WORD>(height)),
              nullptr);
    Bytes stored;
    EXPECT_GT(SerialiseSealContainer(stored), 0);
    return stored;
  }

  int Parse(const Bytes& stored) { return ParseSealContainer(stored.data(), static_cast<int>(stored.size())); }

  testsupport::SealScope scope_;
};

TEST_F(SealContainer, ANewContainerHoldsOnePictureAndTheEndRecord) {
  const Bytes bmp = testsupport::Bmp24(5, 3);  // rows of 16 bytes
  const std::string longText(80, 'T');
  const BYTE* record =
      AddSealPictureRecord(0x0102, longText.c_str(), nullptr, "b", "c", 0xA1B2C3D4, bmp.data(), 102, 5, 3);
  ASSERT_NE(record, nullptr);
  ASSERT_TRUE(g_sealHeader);
  const SealContainerHeader expected{'L', 'A', 'E', 'S', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 6};
  EXPECT_EQ(*g_sealHeader, expected);

  ASSERT_EQ(g_sealBody.size(), 22u + 296 + 48);
  EXPECT_EQ(Le32(g_sealBody.data()), g_sealBody.size());
  EXPECT_EQ(Le16(g_sealBody.data() + 4), 2);
  EXPECT_EQ(record, g_sealBody.data() + 8);
  EXPECT_EQ(Le32(record), 296u + 48);
  EXPECT_GE(Le32(record + 4), 2u);
  EXPECT_EQ(Le32(record + 8), 1u);  // owner
  EXPECT_EQ(Le16(record + 12), 1);  // picture
  EXPECT_EQ(Le16(record + 14), 0x0102);
  EXPECT_EQ(Le32(record + 16), 9004u);  // today's date code
  EXPECT_EQ(Le32(record + 20), 100u);
  EXPECT_EQ(record[27], 24);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(record + 28)), std::string(63, 'T'));
  EXPECT_EQ(record[92], 0);  // a NULL text stays empty
  EXPECT_STREQ(reinterpret_cast<const char*>(record + 156), "b");
  EXPECT_STREQ(reinterpret_cast<const char*>(record + 220), "c");
  EXPECT_EQ(Le32(record + 284), 0xA1B2C3D4u);
  for (size_t at : {288u, 292u}) EXPECT_EQ(Le16(record + at), 5);
  for (size_t at : {290u, 294u}) EXPECT_EQ(Le16(record + at), 3);
  EXPECT_EQ(Bytes(record + 296, record + 344), Bytes(bmp.begin() + 54, bmp.end()));
  EXPECT_EQ(Bytes(record + 344, record + 358), testsupport::Record(14, 0, 0, 117));
}

TEST_F(SealContainer, NoPictureWithoutTheBmpHeadersAndTheOpenContainerStays) {
  const Bytes stored = StoreNew(2, 2);
  const Bytes body = g_sealBody;
  const Bytes bmp = testsupport::Bmp24(1, 1);
  EXPECT_EQ(AddSealPictureRecord(1, nullptr, nullptr, nullptr, nullptr, 1, bmp.data(), 53, 1, 1), nullptr);
  EXPECT_EQ(AddSealPictureRecord(1, nullptr, nullptr, nullptr, nullptr, 1, nullptr, 100, 1, 1), nullptr);
  EXPECT_EQ(g_sealBody, body);
  // 54 bytes: a picture without data.
  ASSERT_NE(AddSealPictureRecord(1, nullptr, nullptr, nullptr, nullptr, 1, bmp.data(), 54, 0, 0), nullptr);
  EXPECT_EQ(g_sealBody.size(), 22u + 296);
}

TEST_F(SealContainer, StoredAndOpenedAgainGivesTheSameBody) {
  const Bytes stored = StoreNew(40, 30);
  const Bytes body = g_sealBody;
  ASSERT_TRUE(g_sealHeader);
  const SealContainerHeader header = *g_sealHeader;

  EXPECT_EQ(Le32(stored.data() + 4), stored.size());
  EXPECT_EQ(Le32(stored.data() + 32), 9004u);
  EXPECT_EQ(Le32(stored.data() + 40), body.size());
  EXPECT_GE(stored[28], 1);
  EXPECT_LE(stored[28], 127);
  EXPECT_EQ(g_sealHeader->at(28), 0);  // the random byte is the stored form's only
  EXPECT_EQ(Bytes(stored.begin(), stored.begin() + 4), Bytes({'L', 'A', 'E', 'S'}));

  DropOpenSeal();
  EXPECT_EQ(Parse(stored), static_cast<int>(stored.size()));
  EXPECT_EQ(g_sealBody, body);
  EXPECT_EQ(Bytes(g_sealHeader->begin(), g_sealHeader->end()), Bytes(stored.begin(), stored.begin() + 44));
  EXPECT_EQ(Bytes(header.begin() + 32, header.end()), Bytes(stored.begin() + 32, stored.begin() + 44));

  // Bytes after the stored total are ignored.
  Bytes longer = stored;
  longer.insert(longer.end(), {1, 2, 3});
  DropOpenSeal();
  EXPECT_EQ(Parse(longer), static_cast<int>(stored.size()));
  EXPECT_EQ(g_sealBody, body);
}

TEST_F(SealContainer, StoringAgainDrawsANewRandomByteOnly) {
  platform::testing::SeedCrtRand(1);
  StoreNew(3, 3);
  Bytes first;
  Bytes second;
  const int n1 = SerialiseSealContainer(first);
  platform::testing::SetFixedTime(kMarch15 + 86400);  // another day: the date code alone moves
  const int n2 = SerialiseSealContainer(second);
  ASSERT_GT(n1, 0);
  EXPECT_EQ(n1, n2);
  EXPECT_EQ(Bytes(first.begin() + 40, first.end()), Bytes(second.begin() + 40, second.end()));
  EXPECT_NE(first[28], second[28]);
  EXPECT_NE(Bytes(first.begin() + 8, first.begin() + 24), Bytes(second.begin() + 8, second.begin() + 24));
  EXPECT_EQ(Le32(first.data() + 32), 9004u);
  EXPECT_EQ(Le32(second.data() + 32), 9005u);
  // Seed 1: the id takes 41 and the first store 18467; these two take 6334 and 26500.
  EXPECT_EQ(first[28], 6334 % 127 + 1);
  EXPECT_EQ(second[28], 26500 % 127 + 1);
}

TEST_F(SealContainer, NothingIsStoredWithoutAnOpenContainer) {
  Bytes out{9};
  EXPECT_EQ(SerialiseSealContainer(out), 0);
  EXPECT_EQ(out, Bytes{9});
}

TEST_F(SealContainer, TheStoredBodyIsAGzipMemberUnderTheCipherAndTheDigestIsMd5) {
  for (const char* tool : {"python3", "md5sum", "tail"}) {
    if (!testsupport::HaveTool(tool)) GTEST_SKIP() << tool << " missing";
  }
  // A picture whose stored body has a tail of length mod 8 bytes.
  Bytes stored;
  for (int width = 5; width < 40 && (stored.empty() || (stored.size() - 44) % 8 == 0); ++width)
    stored = StoreNew(width, 2);
  const std::string keyHex = testsupport::ToHex(Bytes(kDefaultSealKey.begin(), kDefaultSealKey.end()));
  testsupport::TempDir dir;
  const std::string file = dir.File("seal.bin");
  testsupport::WriteFile(file, std::string(stored.begin(), stored.end()));

  const auto read = testsupport::Run("python3 " + ShellQuote(kPeer) + " read " + keyHex + " " + ShellQuote(file));
  ASSERT_EQ(read.exitCode, 0);
  EXPECT_EQ(read.out, testsupport::ToHex(g_sealBody) + "\n");

  const auto md5 = testsupport::Run("tail -c +25 " + ShellQuote(file) + " | md5sum");
  EXPECT_EQ(md5.out.substr(0, 32), testsupport::ToHex(Bytes(stored.begin() + 8, stored.begin() + 24)));

  // The tail of length mod 8 stays in the clear: it ends like our gzip member.
  const Bytes member = testsupport::Gzip(g_sealBody);
  ASSERT_EQ(member.size(), stored.size() - 44);
  const size_t tail = member.size() % 8;
  ASSERT_GT(tail, 0u);
  EXPECT_EQ(Bytes(stored.end() - static_cast<long>(tail), stored.end()),
            Bytes(member.end() - static_cast<long>(tail), member.end()));
  EXPECT_NE(Bytes(stored.begin() + 44, stored.begin() + 52), Bytes(member.begin(), member.begin() + 8));
}

TEST_F(SealContainer, OpensAContainerThatPythonWrote) {
  if (!testsupport::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
  const Bytes body = testsupport::BodyOf({testsupport::Record(296 + 12, 77, 1, 1), testsupport::Record(40, 5, 77, 9)});
  const std::string keyHex = testsupport::ToHex(Bytes(kDefaultSealKey.begin(), kDefaultSealKey.end()));
  testsupport::TempDir dir;
  const std::string file = dir.File("seal.bin");
  ASSERT_EQ(testsupport::Run("python3 " + ShellQuote(kPeer) + " write " + keyHex + " " + testsupport::ToHex(body) +
                             " " + ShellQuote(file))
                .exitCode,
            0);
  const std::string text = testsupport::ReadFile(file);
  const Bytes stored(text.begin(), text.end());
  EXPECT_EQ(Parse(stored), static_cast<int>(stored.size()));
  EXPECT_EQ(g_sealBody, body);
  EXPECT_EQ(stored[28], 99);
}

// One change to a good stored form, and what the reader says of it.
struct Tamper {
  const char* name;
  std::function<Bytes(Bytes)> change;
  int result;  // 0 rejected, -1 zero random byte
};

Bytes Poke(Bytes b, size_t at, BYTE value) {
  b[at] = value;
  return b;
}

Bytes Refit(Bytes b) {
  testsupport::FitDigest(b);
  return b;
}

Bytes WithTotal(Bytes b, uint32_t total) {
  PutLe32(b.data() + 4, total);
  return b;
}

const Tamper kTampers[] = {
    {"65Bytes", [](Bytes b) { return Bytes(b.begin(), b.begin() + 65); }, 0},
    {"shorterThanItsTotal", [](Bytes b) { return Bytes(b.begin(), b.end() - 1); }, 0},
    {"totalBelow66", [](Bytes b) { return Refit(WithTotal(b, 30)); }, 0},
    {"totalOf65", [](Bytes b) { return Refit(WithTotal(b, 65)); }, 0},
    {"totalOneShort", [](Bytes b) { return Refit(WithTotal(b, static_cast<uint32_t>(b.size() - 1))); }, 0},
    {"magic", [](Bytes b) { return Poke(b, 1, 'B'); }, 0},
    {"total", [](Bytes b) { return WithTotal(b, static_cast<uint32_t>(b.size() - 2)); }, 0},
    {"digest", [](Bytes b) { return Poke(b, 8, b[8] ^ 1); }, 0},
    {"version", [](Bytes b) { return Poke(b, 24, 7); }, 0},
    {"versionRefitted", [](Bytes b) { return Refit(Poke(b, 24, 7)); }, 0},
    {"reserved", [](Bytes b) { return Poke(b, 26, 1); }, 0},
    {"randomByte", [](Bytes b) { return Poke(b, 28, b[28] ^ 0x40); }, 0},
    {"dateCode", [](Bytes b) { return Poke(b, 32, b[32] ^ 1); }, 0},
    {"plainLength", [](Bytes b) { return Poke(b, 40, b[40] ^ 1); }, 0},
    {"plainLengthRefitted", [](Bytes b) { return Refit(Poke(b, 40, b[40] + 1)); }, 0},
    {"storedBody", [](Bytes b) { return Poke(b, 50, b[50] ^ 0x80); }, 0},
    {"lastByte", [](Bytes b) { return Poke(b, b.size() - 1, b.back() ^ 1); }, 0},
    {"zeroRandomByte", [](Bytes b) { return Refit(Poke(b, 28, 0)); }, -1},
};

class SealContainerTamper : public SealContainer, public ::testing::WithParamInterface<Tamper> {};

TEST_P(SealContainerTamper, IsRefusedAndTheOpenContainerStays) {
  const Bytes stored = StoreNew(4, 4);
  const Bytes body = g_sealBody;
  const Bytes changed = GetParam().change(stored);
  EXPECT_EQ(Parse(changed), GetParam().result);
  EXPECT_EQ(g_sealBody, body);
  EXPECT_EQ(Parse(stored), static_cast<int>(stored.size()));  // the good form still opens
}

INSTANTIATE_TEST_SUITE_P(Changes, SealContainerTamper, ::testing::ValuesIn(kTampers),
                         [](const auto& info) { return std::string(info.param.name); });

// Stored bodies made by hand: the reader judges the output of the
// decompressor by its length and content, as the format says.
TEST_F(SealContainer, TheReaderJudgesTheDecompressedBodyByLengthAndContent) {
  const Bytes good = testsupport::BodyOf({testsupport::Record(300, 9, 1, 1)});
  Bytes member = testsupport::Gzip(good);
  const auto plain = static_cast<uint32_t>(good.size());

  struct Case {
    const char* name;
    Bytes stored;
    bool opens;
  };
  Bytes padded = member;
  padded.insert(padded.end(), 8, 0);
  Bytes oneMore = member;
  oneMore.push_back(0x55);
  // A member of the body without its last byte, then padding.
  Bytes shortPadded = testsupport::Gzip(Bytes(good.begin(), good.end() - 1));
  shortPadded.insert(shortPadded.end(), 8, 0);
  Bytes badCrc = member;
  badCrc[badCrc.size() - 8] ^= 1;
  Bytes countOne = good;
  PutLe16(countOne.data() + 4, 1);
  Bytes sizeField = good;
  PutLe32(sizeField.data(), plain + 1);
  const Bytes onlyEnd = testsupport::BodyOf({});
  const Case cases[] = {
      {"the member", testsupport::StoreMember(member, plain), true},
      // The decompressor copies the padding after the member ("copied"); the
      // reader takes the member's output.  Counted in the plain length, the
      // padding disagrees with the body's size field.
      {"member and padding", testsupport::StoreMember(padded, plain), true},
      {"member and one byte", testsupport::StoreMember(oneMore, plain), true},
      {"member and padding counted", testsupport::StoreMember(padded, plain + 8), false},
      {"a short member and padding", testsupport::StoreMember(shortPadded, plain), false},
      // Without the gzip magic the bytes come through as they are.
      {"no gzip magic", testsupport::StoreMember(good, plain), true},
      // A wrong or missing trailer keeps the member's whole output.
      {"wrong crc", testsupport::StoreMember(badCrc, plain), true},
      {"no trailer", testsupport::StoreMember(Bytes(member.begin(), member.end() - 8), plain), true},
      {"truncated deflate data", testsupport::StoreMember(Bytes(member.begin(), member.begin() + 24), plain), false},
      {"plain length above the body", testsupport::StoreMember(member, plain + 1), false},
      {"plain length below the body", testsupport::StoreMember(member, plain - 1), false},
      {"plain length below a body head", testsupport::StoreMember(testsupport::Gzip({1, 2, 3, 4}), 4), false},
      {"count 1", testsupport::StoreMember(testsupport::Gzip(countOne), plain), false},
      {"only the end record", testsupport::StoreMember(testsupport::Gzip(onlyEnd), 22), false},
      {"size field", testsupport::StoreMember(testsupport::Gzip(sizeField), plain), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DropOpenSeal();
    const int result = Parse(c.stored);
    if (c.opens) {
      EXPECT_EQ(result, static_cast<int>(c.stored.size()));
      EXPECT_EQ(g_sealBody, good);
    } else {
      EXPECT_EQ(result, 0);
      EXPECT_TRUE(g_sealBody.empty());
    }
  }

  // The decompressor's own report of the padded member.
  CGzipDecompressor gz(padded.data(), static_cast<unsigned>(padded.size()));
  EXPECT_EQ(gz.Status(), GzipStatus::kCopied);
  EXPECT_EQ(gz.Length(), static_cast<int>(plain + 8));
  EXPECT_EQ(gz.MembersLength(), static_cast<int>(plain));
}

TEST_F(SealContainer, ABodyThatInflatesPastItsPlainLengthStopsThere) {
  // 4 MiB of zeros claim a plain length of 22 bytes.
  const Bytes bomb = testsupport::Gzip(Bytes(4 << 20, 0));
  EXPECT_EQ(Parse(testsupport::StoreMember(bomb, 22)), 0);
  std::vector<BYTE> out;
  int outLen = -1;
  EXPECT_EQ(GzipDecompressToGlobal(bomb.data(), static_cast<int>(bomb.size()), out, &outLen, 23), 0);
  EXPECT_EQ(outLen, 23);
}

TEST_F(SealContainer, TheKeySettingOpensAndStores) {
  const Bytes stored = StoreNew(3, 2);
  const Bytes body = g_sealBody;
  {
    testsupport::ScopedEnv other(kSealKeySetting, "00112233445566778899aabbccddeeff");
    DropOpenSeal();
    EXPECT_EQ(Parse(stored), 0);  // another key, another body
    EXPECT_TRUE(g_sealBody.empty());
    // The built-in key as a setting is the same key.
    std::string hex = testsupport::ToHex(Bytes(kDefaultSealKey.begin(), kDefaultSealKey.end()));
    for (char& c : hex) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    testsupport::ScopedEnv same(kSealKeySetting, hex);
    EXPECT_EQ(Parse(stored), static_cast<int>(stored.size()));
  }
  {
    testsupport::ScopedEnv other(kSealKeySetting, "00112233445566778899aabbccddeeff");
    Bytes again;
    ASSERT_GT(SerialiseSealContainer(again), 0);
    EXPECT_EQ(Parse(again), static_cast<int>(again.size()));
    testsupport::ScopedEnv back(kSealKeySetting, nullptr);
    EXPECT_EQ(Parse(again), 0);
  }
  {
    // A malformed setting stores and opens nothing: the built-in key does not stand in.
    testsupport::ScopedEnv bad(kSealKeySetting, "not a key");
    Bytes out;
    EXPECT_EQ(SerialiseSealContainer(out), 0);
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(Parse(stored), 0);
    EXPECT_EQ(g_sealBody, body);
  }
}

}  // namespace
