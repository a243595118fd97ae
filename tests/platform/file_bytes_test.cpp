// Files the user keeps (mode 0666 less the umask), replaced whole.
#include "platform/os/file_bytes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/process.h"

namespace {

TEST(UserFileBytes, ReplacesWholeWithThePlainModeAndLeavesNoTemporaryFile) {
  testsupport::TempDir dir;
  const std::string path = dir.File("seal.png");
  const mode_t saved = umask(027);
  ASSERT_TRUE(platform::WriteFileBytes(path, "first", 5, 0666));
  umask(saved);
  struct stat st {};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  ASSERT_TRUE(platform::WriteFileBytes(path, "2nd", 3, 0666));
  EXPECT_EQ(testsupport::ReadFile(path), "2nd");
  // A name as long as a name may be: the temporary name is a short one.
  const std::string longest = dir.File(std::string(251, 'n') + ".png");
  EXPECT_TRUE(platform::WriteFileBytes(longest, "x", 1, 0666));
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 2u);
}

TEST(UserFileBytes, AFailureLeavesTheFolderAsItWas) {
  testsupport::TempDir dir;
  std::filesystem::create_directory(dir.File("taken"));
  EXPECT_FALSE(platform::WriteFileBytes(dir.File("taken"), "x", 1, 0666));  // a folder stands there
  EXPECT_FALSE(platform::WriteFileBytes(dir.File("missing/file"), "x", 1, 0666));
  EXPECT_TRUE(std::filesystem::is_directory(dir.File("taken")));
  size_t entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1u);
}

}  // namespace
