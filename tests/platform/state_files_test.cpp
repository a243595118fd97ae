// The writer of state files and the lock that processes share: writers in
// parallel never mix their bytes or leave temporary files, and changes under
// the lock lose nothing.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/os/file_bytes.h"
#include "platform/os/file_lock.h"
#include "support/children.h"
#include "support/process.h"

namespace {

using namespace testsupport;

mode_t ModeOf(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

std::set<std::string> Names(const std::string& dir) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

std::string Content(int i) { return std::string(256 * 1024, static_cast<char>('A' + i)); }

TEST(StateFiles, ParallelWritersLeaveOneWholeFileAndNoTemporaryOnes) {
  TempDir dir;
  const std::string path = dir.File("state.rec");
  const auto results = RaceChildren(20, [&](int i) {
    const std::string bytes = Content(i);
    return std::string(platform::WriteFileBytes(path, bytes.data(), bytes.size()) ? "ok" : "failed");
  });
  for (const std::string& r : results) EXPECT_EQ(r, "ok");
  const std::string now = ReadFile(path);
  ASSERT_EQ(now.size(), Content(0).size());
  EXPECT_EQ(now, Content(now[0] - 'A'));
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"state.rec"});
  EXPECT_EQ(ModeOf(path), 0600u);
}

// A write that cannot be made leaves nothing behind: no temporary file, and
// the old bytes in place.
TEST(StateFiles, AFailedWriteLeavesTheOldFileAlone) {
  TempDir dir;
  EXPECT_FALSE(platform::WriteFileBytes(dir.File("missing/state.rec"), "x", 1));
  EXPECT_FALSE(std::filesystem::exists(dir.File("missing")));

  // A folder the writer may not write in, tried by a user without the
  // file-access capability.
  const Nobody nobody = FindNobody();
  if (geteuid() == 0 && !nobody.found) GTEST_SKIP() << "no user nobody";
  ASSERT_TRUE(platform::WriteFileBytes(dir.File("state.rec"), "old", 3));
  ASSERT_EQ(chown(dir.path().c_str(), nobody.uid, nobody.gid), geteuid() == 0 ? 0 : -1);
  ASSERT_EQ(chown(dir.File("state.rec").c_str(), nobody.uid, nobody.gid), geteuid() == 0 ? 0 : -1);
  ASSERT_EQ(chmod(dir.path().c_str(), 0500), 0);
  const auto results = RaceChildren(1, [&](int) {
    if (!DropTo(nobody)) return std::string("<no drop>");
    return std::string(platform::WriteFileBytes(dir.File("state.rec"), "new", 3) ? "written" : "refused");
  });
  chmod(dir.path().c_str(), 0700);
  EXPECT_EQ(results[0], "refused");
  EXPECT_EQ(ReadFile(dir.File("state.rec")), "old");
  EXPECT_EQ(Names(dir.path()), std::set<std::string>{"state.rec"});
}

// 20 processes each add 1 to a number 20 times, reading and writing it under
// the lock: no addition is lost.  The lock file and its folder are private.
TEST(StateFiles, ChangesUnderTheLockLoseNothing) {
  TempDir dir;
  const std::string counter = dir.File("counter"), lockPath = dir.File("locks/state.lock");
  ASSERT_TRUE(platform::WriteFileBytes(counter, "0", 1));
  const auto results = RaceChildren(20, [&](int) {
    for (int n = 0; n < 20; ++n) {
      platform::FileLock lock(lockPath);
      if (!lock.held()) return std::string("not held");
      const std::string next = std::to_string(std::stoi(ReadFile(counter)) + 1);
      if (!platform::WriteFileBytes(counter, next.data(), next.size())) return std::string("not written");
    }
    return std::string("ok");
  });
  for (const std::string& r : results) EXPECT_EQ(r, "ok");
  EXPECT_EQ(ReadFile(counter), "400");
  EXPECT_EQ(ModeOf(lockPath), 0600u);
  EXPECT_EQ(ModeOf(dir.File("locks")), 0700u);
}

// The same lock taken again further down the same thread holds at once (a
// second flock of the process would wait for itself), and the lock stays
// held until the outer one goes.
TEST(StateFiles, TheLockTakenAgainInsideItselfHoldsUntilTheOuterOneGoes) {
  TempDir dir;
  const std::string lockPath = dir.File("state.lock");
  // Whether another process finds the lock free now.
  auto probe = [&] {
    return RaceChildren(1, [&](int) {
      const int fd = open(lockPath.c_str(), O_RDWR | O_CLOEXEC);
      return std::string(fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0 ? "free" : "busy");
    })[0];
  };
  const auto results = RaceChildren(1, [&](int) {
    std::string seen;
    {
      platform::FileLock outer(lockPath);
      {
        platform::FileLock inner(dir.path() + "/./state.lock");  // the same file by another name
        seen = inner.held() ? "inner held" : "inner not held";
      }
      seen += ", then " + probe();
    }
    return seen + ", after " + probe();
  }, 30);
  EXPECT_EQ(results[0], "inner held, then busy, after free");
}

TEST(StateFiles, ALockInAFolderThatCannotBeMadeIsNotHeld) {
  TempDir dir;
  WriteFile(dir.File("file"), "");
  platform::FileLock lock(dir.File("file/state.lock"));
  EXPECT_FALSE(lock.held());
}

}  // namespace
