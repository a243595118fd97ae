// The placeholder of a protected seal picture, as a BMP file that python's
// struct, file and ImageMagick read.
#include "platform/drawing/placeholder.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/drawing/bmp_format.h"
#include "support/process.h"

namespace {

using namespace platform::drawing;
using testsupport::ShellQuote;

struct Rows {
  uint32_t width, height;
  std::vector<uint8_t> bits;
  const uint8_t* Pixel(uint32_t x, uint32_t y) const {  // from the top left: blue, green, red
    return bits.data() + (height - 1 - y) * BmpRowSize(width, 24) + 3 * x;
  }
  bool Red(uint32_t x, uint32_t y) const {
    const uint8_t* p = Pixel(x, y);
    return p[2] > 200 && p[1] < 60 && p[0] < 60;
  }
};

std::string SaveBmp(const testsupport::TempDir& dir, const Rows& rows) {
  const auto info = BmpInfoPart(static_cast<int32_t>(rows.width), static_cast<int32_t>(rows.height), 24,
                                static_cast<uint32_t>(rows.bits.size()), {});
  const auto file = BmpFile(info, rows.bits);
  const std::string path = dir.File("placeholder.bmp");
  testsupport::WriteFile(path, std::string(file.begin(), file.end()));
  return path;
}

TEST(ProtectedPicturePlaceholder, GreyWithTheRedTextCentred) {
  const auto bits = ProtectedPicturePlaceholder(150, 100);
  ASSERT_TRUE(bits);
  ASSERT_EQ(bits->size(), 45200u);
  const Rows rows{150, 100, *bits};
  for (auto [x, y] : {std::pair{0u, 0u}, {149u, 0u}, {0u, 99u}, {149u, 99u}, {75u, 2u}, {75u, 97u}}) {
    const uint8_t* p = rows.Pixel(x, y);
    EXPECT_EQ(std::vector<uint8_t>(p, p + 3), (std::vector<uint8_t>{128, 128, 128})) << x << "," << y;
  }
  for (size_t row = 0; row < 100; ++row) {  // padding bytes
    EXPECT_EQ(rows.bits[row * 452 + 450], 0);
    EXPECT_EQ(rows.bits[row * 452 + 451], 0);
  }
  // 45-point text (60 pixels an em) is wider than the picture: it runs
  // over both sides alike.  The line is centred in height; the ink of the
  // characters sits a little below the middle of the font's line.
  uint32_t top = 100, bottom = 0, left = 150, right = 0, red = 0;
  for (uint32_t y = 0; y < 100; ++y) {
    for (uint32_t x = 0; x < 150; ++x) {
      if (!rows.Red(x, y)) continue;
      ++red;
      top = std::min(top, y), bottom = std::max(bottom, y), left = std::min(left, x), right = std::max(right, x);
    }
  }
  EXPECT_GT(red, 1500u);
  EXPECT_LE(left, 2u);
  EXPECT_GE(right, 147u);
  EXPECT_GT(top, 10u);
  EXPECT_NEAR((top + bottom) / 2.0, 49.5, 4.0);
}

// The rows read as a picture by tools of their own.
TEST(ProtectedPicturePlaceholder, ToolsReadTheBitmap) {
  if (!testsupport::HaveTool("python3") || !testsupport::HaveTool("file") || !testsupport::HaveTool("convert")) {
    GTEST_SKIP() << "python3, file or ImageMagick missing";
  }
  const auto bits = ProtectedPicturePlaceholder(100, 60);
  ASSERT_TRUE(bits);
  const Rows rows{100, 60, *bits};
  testsupport::TempDir dir;
  const std::string path = SaveBmp(dir, rows);
  EXPECT_NE(testsupport::Run("file -b " + ShellQuote(path)).out.find("PC bitmap, Windows 3.x format, 100 x 60 x 24"),
            std::string::npos);
  auto fields = testsupport::Run("python3 " + ShellQuote(KEYSIGN_SOURCE_DIR "/tests/platform/bmp_fields.py") + " " +
                                 ShellQuote(path) + " 0,0 50,30");
  EXPECT_NE(fields.out.find("file BM 18054 0 0 54\n"), std::string::npos) << fields.out;
  EXPECT_NE(fields.out.find("pixel 0 0 128 128 128\n"), std::string::npos) << fields.out;
  // ImageMagick's picture, kept for people to look at.
  const std::string dirShots = std::string(KEYSIGN_BINARY_DIR) + "/test-screenshots";
  testsupport::Run("mkdir -p " + ShellQuote(dirShots));
  const std::string png = dirShots + "/protected-placeholder.png";
  ASSERT_EQ(testsupport::Run("convert " + ShellQuote(path) + " " + ShellQuote(png)).exitCode, 0);
  auto corner = testsupport::Run("convert " + ShellQuote(png) + " -format '%[pixel:p{0,0}] %[pixel:p{50,30}]' info:");
  EXPECT_EQ(corner.out.substr(0, corner.out.find(' ')), "srgb(128,128,128)") << corner.out;
}

TEST(ProtectedPicturePlaceholder, SizesAtTheEdges) {
  EXPECT_EQ(ProtectedPicturePlaceholder(0, 10), std::vector<uint8_t>{});
  EXPECT_EQ(ProtectedPicturePlaceholder(10, 0), std::vector<uint8_t>{});
  const auto one = ProtectedPicturePlaceholder(1, 1);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->size(), 4u);
  EXPECT_FALSE(ProtectedPicturePlaceholder(40000, 1));
  EXPECT_FALSE(ProtectedPicturePlaceholder(1, 40000));
}

}  // namespace
