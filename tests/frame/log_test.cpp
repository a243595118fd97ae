// The log writer: file names, exact line bytes, sessions.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "frame/log.h"
#include "platform/win32/time.h"
#include "support/process.h"

namespace {

// 2024-01-05 09:03:07 in Asia/Shanghai.
constexpr std::time_t kMorning = 1704416587;

// LogOpen("") puts the files into the current directory, so each test runs inside a temporary one.
// The clock is fixed because both the file name and the stamp of a line come from it.
class LogWriter : public ::testing::Test {
 protected:
  void SetUp() override {
    savedDir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_.path());
    platform::testing::SetFixedTime(kMorning);
  }
  // Closing here ends a session that a failed assertion left open. The working directory must be
  // restored before dir_ is destroyed, which happens after TearDown.
  void TearDown() override {
    LogClose();
    platform::testing::SetFixedTime(std::nullopt);
    std::filesystem::current_path(savedDir_);
  }
  std::string Read(const char* name) { return testsupport::ReadFile(dir_.File(name)); }
  bool Exists(const char* name) { return std::filesystem::exists(dir_.File(name)); }

  testsupport::TempDir dir_;
  std::filesystem::path savedDir_;
};

// The flag picks the letter after the function name: true gives S, false gives E. The doubled CR
// fits a CR LF line end whose LF gets one more CR on its way to disk.
TEST_F(LogWriter, LineBytesEndInCrCrLf) {
  LogOpen("");
  LogWrite(true, "GMSM2Sign", "paramSrcData:%s.", "abc");
  LogWrite(false, "GMSM2Sign", "code %d", -10101019);
  LogClose();
  EXPECT_EQ(Read("2024-01-05.txt"),
            "[2024-01-05 09:03:07] GMSM2Sign S paramSrcData:abc.\r\r\n"
            "[2024-01-05 09:03:07] GMSM2Sign E code -10101019\r\r\n");
}

// The lines hold signed text and names: a new log file is the user's alone,
// whatever the process's umask lets through.
TEST_F(LogWriter, ANewFileIsTheUsersAlone) {
  // With the mask cleared, nothing but the mode the writer asks for can produce 0600. The old mask
  // is put back before the assertion on stat, which could leave the test.
  const mode_t saved = umask(0);
  LogOpen("");
  LogWrite(true, "GMSM2Sign", "paramSrcData:%s.", "abc");
  LogClose();
  umask(saved);
  struct stat st {};
  ASSERT_EQ(stat(dir_.File("2024-01-05.txt").c_str(), &st), 0);
  // The mask 07777 drops the file type bits and keeps the permission, set-id and sticky bits.
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// Each LF gains a CR whatever stands before it: "one\n" becomes "one\r\n", and "two\r\n", which
// already has one, becomes "two\r\r\n". The final full stop then gets the usual line end.
TEST_F(LogWriter, LineFeedsInsideTheMessageGoToDiskAsCrLf) {
  LogOpen("");
  LogWrite(true, "SM2AttachSign", "paramSrcData:%s.", "one\ntwo\r\n");
  LogClose();
  EXPECT_EQ(Read("2024-01-05.txt"), "[2024-01-05 09:03:07] SM2AttachSign S paramSrcData:one\r\ntwo\r\r\n.\r\r\n");
}

// Sessions are not counted: two opens and one close leave the log closed, so "after" is dropped.
// The empty directory also shows that opening and closing alone create no file.
TEST_F(LogWriter, NothingIsWrittenOutsideASession) {
  LogWrite(true, "GMSM2Sign", "before");
  EXPECT_FALSE(Exists("2024-01-05.txt"));
  LogClose();  // without a session: nothing
  LogOpen("");
  LogOpen("");
  LogClose();  // one close ends the session however often it was opened
  LogWrite(true, "GMSM2Sign", "after");
  EXPECT_TRUE(std::filesystem::is_empty(dir_.path()));
}

TEST_F(LogWriter, LinesAppendToTheFileOfTheirDay) {
  testsupport::WriteFile(dir_.File("2024-01-05.txt"), "older\n");
  // The two writes are one second apart across midnight within a single session, so the file must
  // be chosen at each write and not at LogOpen. The older text keeps its bare LF because existing
  // content is only appended to.
  platform::testing::SetFixedTime(1704470399);  // 2024-01-05 23:59:59
  LogOpen("");
  LogWrite(true, "SM2AttachSign", "one");
  platform::testing::SetFixedTime(1704470400);  // 2024-01-06 00:00:00
  LogWrite(true, "SM2AttachSign", "two");
  LogClose();
  EXPECT_EQ(Read("2024-01-05.txt"), "older\n[2024-01-05 23:59:59] SM2AttachSign S one\r\r\n");
  EXPECT_EQ(Read("2024-01-06.txt"), "[2024-01-06 00:00:00] SM2AttachSign S two\r\r\n");
}

TEST_F(LogWriter, LongMessagesAreWrittenWhole) {
  const std::string source(1000, 'x');
  const std::string longer(5000, 'y');
  LogOpen("");
  LogWrite(true, "SM2DetachSign", "paramSrcData:%s.", source.c_str());
  // The number after two long strings shows that later arguments still arrive intact when the
  // message is thousands of bytes long.
  LogWrite(true, "SM2DetachSign", "%s|%s|%d", longer.c_str(), source.c_str(), 7);
  LogClose();
  EXPECT_EQ(Read("2024-01-05.txt"), "[2024-01-05 09:03:07] SM2DetachSign S paramSrcData:" + source + ".\r\r\n" +
                                        "[2024-01-05 09:03:07] SM2DetachSign S " + longer + "|" + source +
                                        "|7\r\r\n");
}

TEST_F(LogWriter, AFileThatCannotBeOpenedLosesTheLineQuietly) {
  // A directory with the log file's name makes the open fail for any user, while permission bits
  // would not stop root.
  std::filesystem::create_directory(dir_.File("2024-01-05.txt"));
  LogOpen("");
  LogWrite(true, "GMSM2Sign", "lost");
  LogClose();
  EXPECT_TRUE(std::filesystem::is_directory(dir_.File("2024-01-05.txt")));
}

}  // namespace
