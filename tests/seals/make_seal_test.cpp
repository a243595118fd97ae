// MakeSeal: the PNG file of a round seal, decoded by python's zlib and
// checked by pngfix and file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "keysign.h"
#include "library/app.h"
#include "platform/drawing/canvas.h"
#include "platform/drawing/image_encoders.h"
#include "platform/os/codepage.h"
#include "seals/encoder_clsid.h"
#include "seals/seal_arc_layout.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;
using platform::drawing::Argb;
using testsupport::Gbk;
using testsupport::ShellQuote;

// The fields stand in the order alpha, red, green, blue. Transparent pixels keep white as their
// colour, which the tests compare as well as the alpha.
constexpr Argb kTransparentWhite{0, 255, 255, 255};
constexpr Argb kRed{255, 255, 3, 0};
constexpr Argb kBlack{255, 0, 0, 0};

struct Picture {
  int width = 0, height = 0;
  std::vector<Argb> pixels;
  // Pixels are stored row by row from the top: (79, 3) in a picture 159 wide is element 3 * 159 +
  // 79 = 556. The coordinates are not checked.
  Argb At(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + x]; }
};

// The pixels as python's zlib decodes them.
Picture Decode(const std::string& path) {
  auto r = testsupport::Run("python3 " + ShellQuote(KEYSIGN_SOURCE_DIR "/tests/seals/png_pixels.py") + " " +
                            ShellQuote(path));
  EXPECT_EQ(r.exitCode, 0) << path;
  Picture p;
  std::istringstream in(r.out);
  in >> p.width >> p.height;
  for (std::string word; in >> word;) {
    // Each word is one pixel in hex with the alpha first, so ffff0300 becomes 255, 255, 3, 0,
    // which is kRed.
    const auto v = static_cast<uint32_t>(std::stoul(word, nullptr, 16));
    p.pixels.push_back({static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                        static_cast<uint8_t>(v)});
  }
  // At works out its index from the width, so it needs exactly this many pixels.
  EXPECT_EQ(p.pixels.size(), static_cast<size_t>(p.width) * static_cast<size_t>(p.height));
  return p;
}

// The folder is read in no fixed order, so the result suits comparisons with at most one name, as
// the tests here make them.
std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  return names;
}

// Copies a seal where people look at the test pictures.
void KeepForViewing(const std::string& path, const std::string& name) {
  const std::string dir = std::string(KEYSIGN_BINARY_DIR) + "/test-screenshots";
  std::error_code ec;
  fs::create_directories(dir, ec);
  // Errors end up in ec and are dropped: a copy that fails must not fail the test.
  fs::copy_file(path, dir + "/" + name, fs::copy_options::overwrite_existing, ec);
}

bool Tools() {
  return testsupport::HaveTool("python3") && testsupport::HaveTool("pngfix") && testsupport::HaveTool("file");
}

struct SealCase {
  const char* name;  // of the test
  const char* text;  // UTF-8
  // Zero draws in red and any other value in black, which is why one case below passes 7.
  int black;
};

class DrawnSeal : public testing::TestWithParam<SealCase> {};

TEST_P(DrawnSeal, RingStarAndCharactersInTheInkOnTransparentWhite) {
  if (!Tools()) GTEST_SKIP() << "python3, pngfix or file missing";
  const SealCase& c = GetParam();
  testsupport::TempDir dir;
  // The text goes in as GBK, while the file is then looked for under the UTF-8 form of the same
  // characters.
  ASSERT_EQ(MakeSeal(Gbk(c.text).c_str(), dir.path().c_str(), c.black), 0);
  const std::string file = dir.File(std::string(c.text) + ".png");  // named in UTF-8
  ASSERT_TRUE(fs::exists(file));
  KeepForViewing(file, std::string("seal-") + c.name + ".png");
  EXPECT_EQ(testsupport::Run("pngfix " + ShellQuote(file) + " >/dev/null 2>&1").exitCode, 0);
  EXPECT_NE(testsupport::Run("file " + ShellQuote(file)).out.find("PNG image data, 159 x 159, 8-bit/color RGBA"),
            std::string::npos);

  const Picture p = Decode(file);
  ASSERT_EQ(p.width, 159);
  ASSERT_EQ(p.height, 159);
  const Argb ink = c.black ? kBlack : kRed;
  // The four corners lie outside the ring. The last point is 46 below the centre at (79, 79),
  // inside the ring but clear of the star and the characters.
  for (auto [x, y] : {std::pair{0, 0}, {158, 0}, {0, 158}, {158, 158}, {79, 125}}) {
    EXPECT_EQ(p.At(x, y), kTransparentWhite) << x << "," << y;
  }
  // The ring's stroke, 5 wide about radius 76, and the star's arms.
  for (auto [x, y] : {std::pair{79, 3}, {3, 79}, {155, 79}, {79, 155}, {80, 80}, {80, 60}, {62, 73}, {68, 96}}) {
    EXPECT_EQ(p.At(x, y), ink) << x << "," << y;
  }
  // Nothing of another colour: untouched pixels stay transparent white,
  // edges are the ink with less alpha (its green of 3, scaled by the alpha,
  // rounds to a whole number there).
  int stray = 0;
  for (const Argb& px : p.pixels) {
    // Multiplying by the alpha lets the green stray by at most 255 / a: by 3 at an alpha of 64, by
    // 1 at full alpha. Red and blue have to match exactly.
    const bool inkColour = px.r == ink.r && px.b == 0 && std::abs(px.g * px.a - ink.g * px.a) <= 255;
    stray += px.a == 0 ? !(px == kTransparentWhite) : !inkColour;
  }
  EXPECT_EQ(stray, 0);

  // Between star and ring only the characters, each near its place.
  const auto places = SealArcLayout(static_cast<int>(platform::Utf8ToUtf16(c.text)->size()));
  std::vector<int> near(places.size(), 0);
  int astray = 0;
  for (int y = 0; y < 159; ++y) {
    for (int x = 0; x < 159; ++x) {
      const double r = std::hypot(x - 79, y - 79);
      // The ring's inner edge is at 76 - 2.5 = 73.5, so a limit of 70 keeps clear of it, and 32
      // keeps clear of the star. Pixels less than about half covered are left out as edges.
      if (p.At(x, y).a < 128 || r < 32 || r > 70) continue;
      bool placed = false;
      for (size_t i = 0; i < places.size(); ++i) {
        // There is no break after a match: a pixel within reach of two neighbouring places counts
        // for both.
        if (std::hypot(x - places[i].point.x, y - places[i].point.y) <= 24) {
          ++near[i];
          placed = true;
        }
      }
      astray += !placed;
    }
  }
  EXPECT_EQ(astray, 0);
  // A character that was not drawn, or was drawn elsewhere, would leave its place with too few
  // pixels.
  for (size_t i = 0; i < near.size(); ++i) EXPECT_GE(near[i], 50) << "character " << i;
}

INSTANTIATE_TEST_SUITE_P(Texts, DrawnSeal,
                         testing::Values(SealCase{"one", "印", 0}, SealCase{"four-red", "北京公司", 0},
                                         SealCase{"four-black", "北京公司", 7},
                                         SealCase{"eight-red", "北京数字认证中心", 0}),
                         [](const testing::TestParamInfo<SealCase>& info) {
                           std::string name = info.param.name;
                           // Test names may not contain a dash, so four-red becomes four_red.
                           for (char& ch : name) ch = ch == '-' ? '_' : ch;
                           return name;
                         });

TEST(MakeSeal, RedAndBlackDifferInColourOnly) {
  if (!testsupport::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
  // Two folders are needed because the colour is not part of the file name: the second seal would
  // replace the first.
  testsupport::TempDir red, black;
  const std::string text = Gbk("电子印章");
  ASSERT_EQ(MakeSeal(text.c_str(), red.path().c_str(), 0), 0);
  ASSERT_EQ(MakeSeal(text.c_str(), black.path().c_str(), 1), 0);
  const Picture r = Decode(red.File("电子印章.png")), b = Decode(black.File("电子印章.png"));
  ASSERT_EQ(r.pixels.size(), b.pixels.size());
  int inked = 0;
  for (size_t i = 0; i < r.pixels.size(); ++i) {
    ASSERT_EQ(r.pixels[i].a, b.pixels[i].a) << i;
    inked += r.pixels[i].a != 0;
  }
  // Two blank pictures would agree in every alpha, so a minimum of drawn pixels is asked for too.
  EXPECT_GT(inked, 3000);
}

TEST(MakeSeal, NullOrEmptyTextOrFolderIsMinusOne) {
  testsupport::TempDir dir;
  const char* folder = dir.path().c_str();
  const struct {
    const char* text;
    const char* folder;
  } cases[] = {{nullptr, folder}, {"", folder}, {"ab", nullptr}, {"ab", ""}, {nullptr, nullptr}};
  for (const auto& c : cases) EXPECT_EQ(MakeSeal(c.text, c.folder, 0), -1);
  EXPECT_TRUE(Entries(dir.path()).empty());
}

// Texts that would leave the folder, cannot be a Linux name or do not
// convert from GBK: no file anywhere, -2.
TEST(MakeSeal, TextsThatNameNoFileWriteNothing) {
  testsupport::TempDir root;
  const std::string folder = root.File("out");
  fs::create_directory(folder);
  const std::string cases[] = {"a/b", "../up", "a\\b", "c:d", ".", "..", "\x81", "ab\xFF\xFE"};
  for (const auto& text : cases) {
    EXPECT_EQ(MakeSeal(text.c_str(), folder.c_str(), 0), -2) << text;
    // The parent folder is looked at as well, because a text such as ../up would put its file
    // there and leave the output folder empty.
    EXPECT_EQ(Entries(root.path()), std::vector<std::string>{"out"}) << text;
    EXPECT_TRUE(Entries(folder).empty()) << text;
  }
  // A GBK trail byte that reads as a backslash is part of a character.
  EXPECT_EQ(MakeSeal("\x95\x5C", folder.c_str(), 0), 0);
  EXPECT_EQ(Entries(folder), std::vector<std::string>{"昞.png"});
}

TEST(MakeSeal, AFileThatCannotBeWrittenIsMinusTwoAndLeavesNothing) {
  testsupport::TempDir dir;
  // A folder that does not exist is not created.
  EXPECT_EQ(MakeSeal(Gbk("印章").c_str(), dir.File("missing").c_str(), 0), -2);
  // File systems on Linux commonly allow 255 bytes for a name, and this one has 300 before the
  // ending is added.
  const std::string tooLong(300, 'x');  // longer than a file name may be
  EXPECT_EQ(MakeSeal(tooLong.c_str(), dir.path().c_str(), 0), -2);
  fs::create_directory(dir.File("印章.png"));  // a folder where the file would go
  EXPECT_EQ(MakeSeal(Gbk("印章").c_str(), dir.path().c_str(), 0), -2);
  // The folder is the only entry left, so the failed attempt has removed whatever it wrote on the
  // way.
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"印章.png"});
  EXPECT_TRUE(fs::is_directory(dir.File("印章.png")));
}

TEST(MakeSeal, ASecondCallReplacesTheFile) {
  testsupport::TempDir dir;
  const std::string text = Gbk("合同专用章");
  ASSERT_EQ(MakeSeal(text.c_str(), dir.path().c_str(), 0), 0);
  const std::string red = testsupport::ReadFile(dir.File("合同专用章.png"));
  // The folder now ends in a slash, and the seal must still land on the same file as before.
  ASSERT_EQ(MakeSeal(text.c_str(), (dir.path() + "/").c_str(), 1), 0);
  const std::string black = testsupport::ReadFile(dir.File("合同专用章.png"));
  EXPECT_NE(red, black);
  EXPECT_EQ(black.substr(0, 8), "\x89PNG\r\n\x1a\n");
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"合同专用章.png"});  // no temporary file left
}

// The drawing back end runs from the application object's start to its exit.
TEST(MakeSeal, DrawsOnlyWhileTheApplicationObjectRuns) {
  testsupport::TempDir dir;
  ASSERT_TRUE(platform::drawing::Canvas::Create(1, 1).has_value());
  g_app.ExitInstance();
  EXPECT_FALSE(platform::drawing::Canvas::Create(1, 1).has_value());
  EXPECT_EQ(MakeSeal("ab", dir.path().c_str(), 0), -2);
  EXPECT_TRUE(Entries(dir.path()).empty());
  // The application object is shared by the whole process, so it has to run again before the next
  // test draws. The checks since ExitInstance are of the kind that carries on after a failure, so
  // this line is reached in any case.
  g_app.InitInstance();
  EXPECT_EQ(MakeSeal("ab", dir.path().c_str(), 0), 0);
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"ab.png"});
}

// libkeysign.so loaded into another program, with no display: the library's
// start routine has the back end running.
TEST(MakeSeal, TheSharedLibraryDrawsWithoutADisplay) {
  if (std::string(KEYSIGN_CALLER_FLAGS).size() > 0) GTEST_SKIP() << "python would need the sanitizers' runtime";
  if (!testsupport::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
  testsupport::TempDir dir;
  // Both display variables are removed for the child process. The script calls nothing but
  // MakeSeal, so the drawing must have been started by loading the library; it prints the result,
  // and 0 is the one line expected.
  auto r = testsupport::Run("env -u DISPLAY -u WAYLAND_DISPLAY python3 -c 'import ctypes, sys; "
                            "lib = ctypes.CDLL(sys.argv[1]); print(lib.MakeSeal(b\"ab\", sys.argv[2].encode(), 0))' " +
                            ShellQuote(KEYSIGN_SHARED_LIBRARY) + " " + ShellQuote(dir.path()));
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "0\n");
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"ab.png"});
}

TEST(GetEncoderClsid, FindsThePngEncoderByItsExactMimeType) {
  const auto png = GetEncoderClsid(u"image/png");
  ASSERT_TRUE(png);
  // The PNG encoder is the first in the list, and its identifier must come back unchanged.
  EXPECT_EQ(*png, platform::drawing::ImageEncoders().front().clsid);
  // Another case, another type, a trailing blank and an empty text all find nothing: the
  // comparison is exact and nothing is trimmed.
  for (const char16_t* other : {u"image/PNG", u"image/bmp", u"image/png ", u""}) {
    EXPECT_FALSE(GetEncoderClsid(other));
  }
}

}  // namespace
