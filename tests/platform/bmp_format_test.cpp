// BMP headers, palettes and rows, read back by python's struct, file and
// ImageMagick.
#include "platform/drawing/bmp_format.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "support/process.h"

namespace {

using namespace platform::drawing;
using testsupport::ShellQuote;

std::string Fields(const std::string& path, const std::string& points = "") {
  auto r = testsupport::Run("python3 " + ShellQuote(KEYSIGN_SOURCE_DIR "/tests/platform/bmp_fields.py") + " " +
                            ShellQuote(path) + " " + points);
  EXPECT_EQ(r.exitCode, 0);
  return r.out;
}

std::string Line(const std::string& text, const std::string& head) {
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(head + " ", 0) == 0 || line == head) return line;
  }
  return "";
}

void Save(const std::string& path, const std::vector<uint8_t>& bytes) {
  testsupport::WriteFile(path, std::string(bytes.begin(), bytes.end()));
}

struct HeaderCase {
  uint16_t bitCount;
  uint32_t colours, infoLength, offset, imageSize, fileSize;
};

class BmpHeaders : public testing::TestWithParam<HeaderCase> {};

// 150 x 100 pixels of each bit count, with a palette whose entries differ
// in every channel.
TEST_P(BmpHeaders, FieldsAndPaletteOrderAsTheToolsReadThem) {
  if (!testsupport::HaveTool("python3") || !testsupport::HaveTool("file")) GTEST_SKIP() << "python3 or file missing";
  const HeaderCase& c = GetParam();
  std::vector<Rgb> palette;
  for (uint32_t i = 0; i < c.colours; ++i) {
    palette.push_back({static_cast<uint8_t>(i), static_cast<uint8_t>(2 * i + 1), static_cast<uint8_t>(255 - i)});
  }
  const uint64_t imageSize = BmpImageSize(150, 100, c.bitCount);
  ASSERT_EQ(imageSize, c.imageSize);
  const auto info = BmpInfoPart(150, 100, c.bitCount, c.imageSize, palette);
  ASSERT_EQ(info.size(), c.infoLength);
  const auto header = BmpFileHeader(c.infoLength, c.imageSize);
  const std::vector<uint8_t> bits(c.imageSize, 0x5A);
  const auto file = BmpFile(info, bits);
  ASSERT_EQ(file.size(), c.fileSize);
  EXPECT_TRUE(std::equal(header.begin(), header.end(), file.begin()));

  testsupport::TempDir dir;
  const std::string path = dir.File("p.bmp");
  Save(path, file);
  const std::string fields = Fields(path);
  EXPECT_EQ(Line(fields, "file"), "file BM " + std::to_string(c.fileSize) + " 0 0 " + std::to_string(c.offset));
  EXPECT_EQ(Line(fields, "info"),
            "info 40 150 100 1 " + std::to_string(c.bitCount) + " 0 " + std::to_string(c.imageSize) + " 0 0 0 0");
  std::string entries = "palette";
  for (const Rgb& p : palette) {
    char entry[16];
    std::snprintf(entry, sizeof entry, " %02x,%02x,%02x,00", p.blue, p.green, p.red);
    entries += entry;
  }
  EXPECT_EQ(Line(fields, "palette"), entries);
  const std::string kind = testsupport::Run("file -b " + ShellQuote(path)).out;
  EXPECT_NE(kind.find("PC bitmap, Windows 3.x format, 150 x 100 x " + std::to_string(c.bitCount)), std::string::npos)
      << kind;
}

INSTANTIATE_TEST_SUITE_P(BitCounts, BmpHeaders,
                         testing::Values(HeaderCase{1, 2, 48, 62, 2000, 2062}, HeaderCase{2, 4, 56, 70, 4000, 4070},
                                         HeaderCase{4, 16, 104, 118, 7600, 7718},
                                         HeaderCase{8, 256, 1064, 1078, 15200, 16278},
                                         HeaderCase{24, 0, 40, 54, 45200, 45254}),
                         [](const testing::TestParamInfo<HeaderCase>& info) {
                           return "bits" + std::to_string(info.param.bitCount);
                         });

TEST(BmpRowSize, WholeWordsPerRow) {
  const struct {
    uint32_t width, bitCount;
    uint64_t size;
  } cases[] = {{1, 1, 4},     {32, 1, 4}, {33, 1, 8}, {150, 24, 452},
               {150, 8, 152}, {1, 24, 4}, {0, 24, 0}, {65535, 32, 262140}};
  for (const auto& c : cases) EXPECT_EQ(BmpRowSize(c.width, c.bitCount), c.size) << c.width << "x" << c.bitCount;
  EXPECT_EQ(BmpImageSize(65535, 65535, 24), 196608ull * 65535);  // beyond 32 bits, not wrapped
}

TEST(ReadBmp, ReadsWhatImageMagickWrites) {
  if (!testsupport::HaveTool("convert")) GTEST_SKIP() << "ImageMagick missing";
  testsupport::TempDir dir;
  const std::string rgb = dir.File("rgb.bmp"), indexed = dir.File("indexed.bmp");
  ASSERT_EQ(testsupport::Run("convert -size 5x3 xc:'rgb(10,20,30)' -fill 'rgb(200,100,50)' -draw 'point 0,0' BMP3:" +
                             ShellQuote(rgb))
                .exitCode,
            0);
  ASSERT_EQ(testsupport::Run("convert -size 4x2 xc:red -fill blue -draw 'point 3,0' -type palette BMP3:" +
                             ShellQuote(indexed))
                .exitCode,
            0);
  const std::string rgbText = testsupport::ReadFile(rgb);
  const std::vector<uint8_t> rgbBytes(rgbText.begin(), rgbText.end());
  const auto a = ReadBmp(rgbBytes);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->width, 5);
  EXPECT_EQ(a->height, 3);
  EXPECT_EQ(a->bitCount, 24);
  EXPECT_TRUE(a->palette.empty());
  ASSERT_EQ(a->bits.size(), 3u * 16);
  // Bottom row first: the top-left pixel starts the last row, blue first.
  EXPECT_EQ(std::vector<uint8_t>(a->bits.begin() + 32, a->bits.begin() + 38),
            (std::vector<uint8_t>{50, 100, 200, 30, 20, 10}));

  const std::string indexedText = testsupport::ReadFile(indexed);
  const std::vector<uint8_t> indexedBytes(indexedText.begin(), indexedText.end());
  const auto b = ReadBmp(indexedBytes);
  ASSERT_TRUE(b);
  ASSERT_LE(b->bitCount, 8);
  ASSERT_GE(b->palette.size(), 2u);
  const auto has = [&](Rgb colour) {
    return std::find(b->palette.begin(), b->palette.end(), colour) != b->palette.end();
  };
  EXPECT_TRUE(has({255, 0, 0}));
  EXPECT_TRUE(has({0, 0, 255}));
}

TEST(ReadBmp, RefusesWhatIsNotAWholeUncompressedBitmap) {
  const std::vector<Rgb> palette(16);
  const auto good = BmpFile(BmpInfoPart(3, 2, 4, 8, palette), std::vector<uint8_t>(8, 0x12));
  ASSERT_TRUE(ReadBmp(good));
  EXPECT_EQ(ReadBmp(good)->palette.size(), 16u);
  const auto with = [&](size_t at, std::vector<uint8_t> bytes) {
    auto out = good;
    std::copy(bytes.begin(), bytes.end(), out.begin() + static_cast<ptrdiff_t>(at));
    return out;
  };
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
      {"magic", with(0, {'B', 'A'})},
      {"short", std::vector<uint8_t>(good.begin(), good.begin() + 53)},
      {"rows past the end", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"offset past the end", with(10, {0xFF, 0xFF, 0, 0})},
      {"palette over the bits", with(10, {60, 0, 0, 0})},
      {"more colours than the bit count holds", with(46, {17, 0, 0, 0})},
      {"header of 12 bytes", with(14, {12, 0, 0, 0})},
      {"width 0", with(18, {0, 0, 0, 0})},
      {"height 0", with(22, {0, 0, 0, 0})},
      {"two planes", with(26, {2, 0})},
      {"bit count 3", with(28, {3, 0})},
      {"run-length compression", with(30, {2, 0, 0, 0})},
  };
  for (const auto& [why, bytes] : cases) EXPECT_FALSE(ReadBmp(bytes)) << why;
  // Fewer colours used than the bit count allows, and rows top first.
  const auto fewer = ReadBmp(with(46, {3, 0, 0, 0}));
  ASSERT_TRUE(fewer);
  EXPECT_EQ(fewer->palette.size(), 3u);
  const auto topFirst = ReadBmp(with(22, {0xFE, 0xFF, 0xFF, 0xFF}));
  ASSERT_TRUE(topFirst);
  EXPECT_EQ(topFirst->height, -2);
  EXPECT_EQ(topFirst->bits.size(), 8u);
}

}  // namespace
