// GetBmpFromSealData: the parts of a BMP file from a container's first
// picture, checked field by field and as whole files by python's struct,
// the file tool and ImageMagick.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "codecs/little_endian.h"
#include "keysign.h"
#include "platform/drawing/placeholder.h"
#include "seals/open_seal.h"
#include "support/process.h"
#include "support/seal_fixture.h"

namespace {

using testsupport::Bytes;
using testsupport::PictureRecord;
using testsupport::Record;
using testsupport::ShellQuote;
using testsupport::StoredBody;

const std::string kPeer = std::string(KEYSIGN_SOURCE_DIR) + "/tests/seals/bmp_peer.py";

struct Parts {
  int result = 0;
  Bytes header, info, bits;
};

// The two calls: lengths first, then the parts into buffers of those lengths.
Parts Split(const Bytes& stored) {
  Parts p;
  int bitsLen = -1, infoLen = -1, headerLen = -1;
  const int sealLen = static_cast<int>(stored.size());
  p.result = GetBmpFromSealData(stored.data(), sealLen, nullptr, &bitsLen, nullptr, &infoLen, nullptr, &headerLen);
  if (p.result != 0) return p;
  p.header.assign(static_cast<size_t>(headerLen), 0xCC);
  p.info.assign(static_cast<size_t>(infoLen), 0xCC);
  p.bits.assign(static_cast<size_t>(bitsLen), 0xCC);
  int bitsLen2 = -1, infoLen2 = -1, headerLen2 = -1;
  p.result = GetBmpFromSealData(stored.data(), sealLen, p.bits.data(), &bitsLen2, p.info.data(), &infoLen2,
                                p.header.data(), &headerLen2);
  EXPECT_EQ(bitsLen2, bitsLen);  // the size call and the data call agree
  EXPECT_EQ(infoLen2, infoLen);
  EXPECT_EQ(headerLen2, headerLen);
  return p;
}

Bytes FileOf(const Parts& p) {
  Bytes file = p.header;
  file.insert(file.end(), p.info.begin(), p.info.end());
  file.insert(file.end(), p.bits.begin(), p.bits.end());
  return file;
}

struct Depth {
  uint8_t recordBits;
  uint16_t width, height;
  uint16_t headerBits;
  size_t infoLength;
  uint32_t imageSize;
};

// The 150 x 100 cases are the sizes of the format's own examples.
const Depth kDepths[] = {
    {1, 33, 7, 1, 48, 8 * 7},        {2, 17, 5, 2, 56, 8 * 5},     {4, 9, 4, 4, 104, 8 * 4},
    {8, 150, 100, 8, 1064, 15200},   {24, 150, 100, 24, 40, 45200}, {32, 5, 3, 24, 40, 16 * 3},
    {16, 2, 2, 24, 40, 8 * 2},       {255, 1, 1, 24, 40, 4},
};

class SealBitmap : public ::testing::Test {
 protected:
  testsupport::SealScope scope_;
};

TEST_F(SealBitmap, PartsForEachBitCount) {
  for (const Depth& d : kDepths) {
    SCOPED_TRACE(std::to_string(d.recordBits) + " bits");
    const Bytes record = PictureRecord(d.recordBits, d.width, d.height, 77, 5);
    const Parts p = Split(StoredBody({Record(40, 5, 0, 9), record}));
    ASSERT_EQ(p.result, 0);
    EXPECT_TRUE(g_sealBody.empty());  // dropped on success

    ASSERT_EQ(p.header.size(), 14u);
    EXPECT_EQ(Le16(p.header.data()), 19778);  // "BM"
    EXPECT_EQ(Le32(p.header.data() + 2), 14 + d.infoLength + d.imageSize);
    EXPECT_EQ(Le32(p.header.data() + 6), 0u);
    EXPECT_EQ(Le32(p.header.data() + 10), 14 + d.infoLength);

    ASSERT_EQ(p.info.size(), d.infoLength);
    const uint32_t expected[] = {40, d.width, d.height, 1u | uint32_t{d.headerBits} << 16, 0, d.imageSize, 0, 0, 0, 0};
    for (size_t i = 0; i < 10; ++i) EXPECT_EQ(Le32(p.info.data() + 4 * i), expected[i]) << "word " << i;
    // The record's red, green, blue entries as blue, green, red, 0.
    const size_t colours = (d.infoLength - 40) / 4;
    for (size_t i = 0; i < colours; ++i) {
      const BYTE* rgb = record.data() + 296 + 3 * i;
      EXPECT_EQ(Bytes(p.info.begin() + 40 + 4 * i, p.info.begin() + 44 + 4 * i), Bytes({rgb[2], rgb[1], rgb[0], 0}));
    }
    const auto bitsAt = record.begin() + 296 + 3 * static_cast<long>(colours);
    EXPECT_EQ(p.bits, Bytes(bitsAt, bitsAt + d.imageSize));
  }
}

TEST_F(SealBitmap, WholeFilesReadByPythonAndTheFileTool) {
  for (const char* tool : {"python3", "file"}) {
    if (!testsupport::HaveTool(tool)) GTEST_SKIP() << tool << " missing";
  }
  testsupport::TempDir dir;
  for (const Depth& d : kDepths) {
    SCOPED_TRACE(std::to_string(d.recordBits) + " bits");
    const Bytes record = PictureRecord(d.recordBits, d.width, d.height, 77);
    const Parts p = Split(StoredBody({record}));
    ASSERT_EQ(p.result, 0);
    const std::string path = dir.File("seal" + std::to_string(d.recordBits) + ".bmp");
    const Bytes file = FileOf(p);
    testsupport::WriteFile(path, std::string(file.begin(), file.end()));

    const auto peer = testsupport::Run("python3 " + ShellQuote(kPeer) + " " + ShellQuote(path) + " 2>&1");
    ASSERT_EQ(peer.exitCode, 0) << peer.out;
    std::string palette = "-";
    if (d.headerBits <= 8) {
      palette.clear();
      for (unsigned i = 0; i < (1u << d.headerBits); ++i) {
        char word[16];
        std::snprintf(word, sizeof word, "%02x%02x%02x", i, 255 - i, (3 * i) & 0xFF);
        palette += (i ? " " : "") + std::string(word);
      }
    }
    EXPECT_EQ(peer.out, std::to_string(d.width) + " " + std::to_string(d.height) + " " +
                            std::to_string(d.headerBits) + " " + std::to_string(d.imageSize) + " " +
                            std::to_string(14 + d.infoLength) + " " + std::to_string(file.size()) + "\n" + palette +
                            "\n");

    const auto described = testsupport::Run("file -b " + ShellQuote(path) + " 2>&1");
    EXPECT_NE(described.out.find("PC bitmap"), std::string::npos) << described.out;
    EXPECT_NE(described.out.find(std::to_string(d.width) + " x " + std::to_string(d.height) + " x " +
                                 std::to_string(d.headerBits)),
              std::string::npos)
        << described.out;
  }
}

TEST_F(SealBitmap, ImageMagickSeesThePixels) {
  if (!testsupport::HaveTool("convert")) GTEST_SKIP() << "ImageMagick missing";
  // A 2 x 2 picture of 1 bit: palette red (index 0) and white (index 1);
  // the bottom row comes first in the record.
  Bytes record = PictureRecord(1, 2, 2, 9);
  const BYTE palette[] = {255, 0, 0, 255, 255, 255};
  std::copy(std::begin(palette), std::end(palette), record.begin() + 296);
  const BYTE rows[] = {0x40, 0, 0, 0, 0x80, 0, 0, 0};  // bottom: red white; top: white red
  std::copy(std::begin(rows), std::end(rows), record.begin() + 302);
  const Parts p = Split(StoredBody({record}));
  ASSERT_EQ(p.result, 0);
  testsupport::TempDir dir;
  const Bytes file = FileOf(p);
  testsupport::WriteFile(dir.File("p.bmp"), std::string(file.begin(), file.end()));
  const auto text = testsupport::Run("convert " + ShellQuote(dir.File("p.bmp")) + " -depth 8 txt:-");
  ASSERT_EQ(text.exitCode, 0) << text.out;
  for (const char* pixel : {"0,0: (255,255,255)", "1,0: (255,0,0)", "0,1: (255,0,0)", "1,1: (255,255,255)"}) {
    EXPECT_NE(text.out.find(pixel), std::string::npos) << pixel << " in\n" << text.out;
  }
}

TEST_F(SealBitmap, AProtectedPictureGivesThePlaceholder) {
  for (uint8_t bits : {uint8_t{8}, uint8_t{24}}) {
    SCOPED_TRACE(std::to_string(bits) + " bits");
    const Bytes picture = PictureRecord(bits, 100, 40, 31);
    const Parts p = Split(StoredBody({picture, Record(32, 32, 31, 80, 4)}));
    ASSERT_EQ(p.result, 0);
    ASSERT_EQ(p.info.size(), 40u);
    EXPECT_EQ(Le16(p.info.data() + 14), 24);
    EXPECT_EQ(Le32(p.info.data() + 20), 300u * 40);
    EXPECT_EQ(Le32(p.header.data() + 10), 54u);
    const auto placeholder = platform::drawing::ProtectedPicturePlaceholder(100, 40);
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(p.bits, *placeholder);
    EXPECT_EQ(Bytes(p.bits.begin(), p.bits.begin() + 3), Bytes({128, 128, 128}));  // grey corner
  }
  // A password record without the flag value 4 protects nothing.
  const Bytes picture = PictureRecord(24, 3, 3, 31);
  const Parts open = Split(StoredBody({picture, Record(32, 32, 31, 80, 3)}));
  ASSERT_EQ(open.result, 0);
  EXPECT_EQ(open.bits, Bytes(picture.begin() + 296, picture.end()));
}

TEST_F(SealBitmap, Refusals) {
  struct Case {
    const char* name;
    Bytes stored;
    int result;
  };
  Bytes zeroRandom = StoredBody({PictureRecord(24, 2, 2, 5)});
  zeroRandom[28] = 0;
  testsupport::FitDigest(zeroRandom);
  const Case cases[] = {
      {"no picture", StoredBody({Record(40, 5, 0, 9)}), -2},
      {"bit count 3", StoredBody({PictureRecord(3, 4, 4, 5)}), -3},
      {"bit count 0", StoredBody({PictureRecord(0, 4, 4, 5)}), -3},
      {"rows one byte short", StoredBody({PictureRecord(24, 4, 4, 5, -1)}), -3},
      {"palette short", StoredBody({PictureRecord(8, 0, 0, 5, -1)}), -3},
      {"not a container", Bytes(100, 1), -1},
      {"zero random byte", zeroRandom, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DropOpenSeal();
    EXPECT_EQ(Split(c.stored).result, c.result);
    EXPECT_EQ(g_sealBody.empty(), c.result == -1);  // -2 and -3 leave the container open
  }
  // A length pointer missing.
  const Bytes good = StoredBody({PictureRecord(24, 2, 2, 5)});
  int a = 0, b = 0;
  const int n = static_cast<int>(good.size());
  EXPECT_EQ(GetBmpFromSealData(good.data(), n, nullptr, nullptr, nullptr, &a, nullptr, &b), -1);
  EXPECT_EQ(GetBmpFromSealData(good.data(), n, nullptr, &a, nullptr, nullptr, nullptr, &b), -1);
  EXPECT_EQ(GetBmpFromSealData(good.data(), n, nullptr, &a, nullptr, &b, nullptr, nullptr), -1);
  EXPECT_EQ(GetBmpFromSealData(nullptr, n, nullptr, &a, nullptr, &b, nullptr, &b), -1);
}

}  // namespace
