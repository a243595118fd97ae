// The drawing surface: coordinates, transforms and straight alpha.
#include "platform/drawing/canvas.h"

#include <gtest/gtest.h>

#include "platform/drawing/bmp_format.h"
#include "support/process.h"

namespace {

using namespace platform::drawing;

TEST(Transform, EachOperationActsBeforeTheEarlierOnes) {
  Transform t;
  t.Translate(10, 0).Rotate(90).Scale(2, 1);
  const PointF p = t.Apply({1, 0});  // scaled to (2, 0), turned to (0, 2), moved to (10, 2)
  EXPECT_NEAR(p.x, 10, 1e-6);
  EXPECT_NEAR(p.y, 2, 1e-6);
  Transform about;
  about.Translate(5, 5).Rotate(180).Translate(-5, -5);
  const PointF q = about.Apply({6, 5});
  EXPECT_NEAR(q.x, 4, 1e-6);
  EXPECT_NEAR(q.y, 5, 1e-6);
}

TEST(Canvas, IntegerCoordinatesAreEdgeToEdgeAtPixelCentres) {
  auto canvas = Canvas::Create(4, 3);
  ASSERT_TRUE(canvas);
  canvas->Clear({0, 10, 20, 30});
  // Pixels 0 and 1 of the first two rows, whole; half alpha on the third.
  const PointF square[] = {{-0.5f, -0.5f}, {1.5f, -0.5f}, {1.5f, 1.5f}, {-0.5f, 1.5f}};
  canvas->FillPolygon(square, {255, 200, 0, 0});
  const PointF band[] = {{-0.5f, 1.5f}, {0.5f, 1.5f}, {0.5f, 2.5f}, {-0.5f, 2.5f}};
  canvas->FillPolygon(band, {128, 0, 0, 255});
  const auto pixels = canvas->Pixels();
  ASSERT_EQ(pixels.size(), 12u);
  EXPECT_EQ(pixels[0], (Argb{255, 200, 0, 0}));
  EXPECT_EQ(pixels[5], (Argb{255, 200, 0, 0}));
  EXPECT_EQ(pixels[2], (Argb{0, 10, 20, 30}));   // untouched: the clearing colour, transparent
  EXPECT_EQ(pixels[8], (Argb{128, 0, 0, 255}));  // straight, not premultiplied
  EXPECT_EQ(pixels[9], (Argb{0, 10, 20, 30}));
}

TEST(Canvas, BmpRowsRunBottomUpAsImageMagickReadsThem) {
  if (!testsupport::HaveTool("convert")) GTEST_SKIP() << "ImageMagick missing";
  auto canvas = Canvas::Create(3, 2);
  ASSERT_TRUE(canvas);
  canvas->Clear({255, 255, 255, 255});
  const PointF topLeft[] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
  canvas->FillPolygon(topLeft, {255, 10, 20, 30});
  const auto bits = BmpRows24(*canvas);
  ASSERT_EQ(bits.size(), 2u * 12);
  testsupport::TempDir dir;
  const auto file = BmpFile(BmpInfoPart(3, 2, 24, 24, {}), bits);
  testsupport::WriteFile(dir.File("c.bmp"), std::string(file.begin(), file.end()));
  auto r = testsupport::Run("convert " + testsupport::ShellQuote(dir.File("c.bmp")) +
                            " -format '%[pixel:p{0,0}] %[pixel:p{0,1}]' info:");
  EXPECT_EQ(r.out, "srgb(10,20,30) srgb(255,255,255)");
}

TEST(Canvas, SidesOutsideCairosRangeAreRefused) {
  EXPECT_FALSE(Canvas::Create(0, 5));
  EXPECT_FALSE(Canvas::Create(5, -1));
  EXPECT_FALSE(Canvas::Create(32768, 1));
  EXPECT_TRUE(Canvas::Create(1, 1));
}

}  // namespace
