// keysign seal draw.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "support/process.h"

namespace {

using testsupport::ShellQuote;

testsupport::ProcessResult Cli(const std::string& args, const std::string& where = ".") {
  return testsupport::Run("cd " + ShellQuote(where) + " && LC_ALL=C.UTF-8 " + ShellQuote(KEYSIGN_CLI) + " " + args +
                          " 2>&1");
}

// The pixel at (x, y) as python's zlib decoding gives it (AARRGGBB).
std::string PixelOf(const std::string& png, int x, int y) {
  auto r = testsupport::Run("python3 " + ShellQuote(KEYSIGN_SOURCE_DIR "/tests/seals/png_pixels.py") + " " +
                            ShellQuote(png));
  std::istringstream in(r.out);
  std::string line;
  for (int i = 0; i <= y + 1 && std::getline(in, line);) ++i;
  std::istringstream words(line);
  std::string word;
  for (int i = 0; i <= x; ++i) words >> word;
  return word;
}

TEST(CliSeal, DrawsTheSealFileInTheFolder) {
  if (!testsupport::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
  testsupport::TempDir dir;
  auto red = Cli("seal draw 北京公司", dir.path());
  EXPECT_EQ(red.exitCode, 0) << red.out;
  EXPECT_EQ(red.out, "./北京公司.png\n");
  EXPECT_EQ(PixelOf(dir.File("北京公司.png"), 79, 3), "ffff0300");
  auto black = Cli("seal draw --black 北京公司 --out " + ShellQuote(dir.File("sub")), dir.path());
  EXPECT_EQ(black.exitCode, 1) << black.out;  // no such folder
  EXPECT_EQ(black.out, "keysign seal: no file written for '北京公司' in " + dir.File("sub") + "\n");
  std::filesystem::create_directory(dir.File("sub"));
  black = Cli("seal draw --black 北京公司 --out " + ShellQuote(dir.File("sub")));
  EXPECT_EQ(black.exitCode, 0) << black.out;
  EXPECT_EQ(black.out, dir.File("sub") + "/北京公司.png\n");
  EXPECT_EQ(PixelOf(dir.File("sub/北京公司.png"), 79, 3), "ff000000");
}

TEST(CliSeal, WrongCallsAndTextsThatNameNoFile) {
  testsupport::TempDir dir;
  const struct {
    const char* args;
    int exitCode;
  } cases[] = {{"seal", 2},         {"seal paint x", 2},         {"seal draw", 2},   {"seal draw a b", 2},
               {"seal draw ''", 2}, {"seal draw x --out ''", 2}, {"seal draw 😀", 2}, {"seal draw a/b", 1},
               {"seal draw ..", 1}, {"seal draw 'c:d'", 1}};
  for (const auto& c : cases) EXPECT_EQ(Cli(c.args, dir.path()).exitCode, c.exitCode) << c.args;
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// As a user who may not write the folder: nothing is written, nothing is
// left; in a folder of the user's own the file is the user's.
TEST(CliSeal, AsAUserWithoutRightsToTheFolder) {
  const passwd* nobody = getpwnam("nobody");
  if (getuid() != 0 || !nobody || !testsupport::HaveTool("setpriv")) GTEST_SKIP() << "needs root, nobody and setpriv";
  testsupport::TempDir dir;
  std::filesystem::permissions(dir.path(), std::filesystem::perms(0755));
  const std::string own = dir.File("own");
  std::filesystem::create_directory(own);
  ASSERT_EQ(chown(own.c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  const std::string asNobody = "setpriv --reuid=nobody --regid=" + std::to_string(nobody->pw_gid) +
                               " --clear-groups env LC_ALL=C.UTF-8 " + ShellQuote(KEYSIGN_CLI) +
                               " seal draw 印章 --out ";
  EXPECT_EQ(testsupport::Run(asNobody + ShellQuote(dir.path()) + " 2>/dev/null").exitCode, 1);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
  EXPECT_EQ(testsupport::Run(asNobody + ShellQuote(own)).exitCode, 0);
  struct stat st {};
  ASSERT_EQ(stat((own + "/印章.png").c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, nobody->pw_uid);
}

}  // namespace
