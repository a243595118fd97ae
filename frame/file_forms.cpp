#include "frame/file_forms.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "frame/error_codes.h"

namespace frame {
namespace {

// True when the open file is the one that path names.
bool IsFile(const struct stat& opened, const std::string& path) {
  struct stat named {};
  return !path.empty() && stat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev &&
         opened.st_ino == named.st_ino;
}

}  // namespace

int File::OpenInput(const std::string& path) {
  Close();
  const int fd = path.empty() ? -1 : open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return err::kOpenFile;
  struct stat st {};
  // A folder does not open as a file.
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode) || !(f_ = fdopen(fd, "rb"))) {
    close(fd);
    return err::kOpenFile;
  }
  return 0;
}

int File::OpenOutput(const std::string& path, const std::string& inFile) {
  Close();
  if (path.empty()) return err::kOpenFile;
  bool created = true;
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0 && errno == EEXIST) {
    created = false;
    fd = open(path.c_str(), O_WRONLY | O_CLOEXEC);
  }
  if (fd < 0) return err::kOpenFile;
  struct stat st {};
  // Emptying the input as the output would destroy it.
  if (fstat(fd, &st) != 0 || (!created && IsFile(st, inFile)) || !(f_ = fdopen(fd, "wb"))) {
    close(fd);
    if (created) unlink(path.c_str());
    return err::kOpenFile;
  }
  path_ = path;
  output_ = true;
  created_ = created;
  // Only a regular file has bytes to empty or cut (a device has none).
  regular_ = S_ISREG(st.st_mode);
  begun_ = created || !regular_;
  kept_ = false;
  keptSize_ = 0;
  return 0;
}

int File::Begin() {
  if (begun_) return 0;  // made by the form, or not a regular file
  begun_ = true;
  return ftruncate(fileno(f_), 0) == 0 ? 0 : err::kOpenFile;
}

int File::Keep() {
  if (!f_ || std::fflush(f_) != 0) return err::kOpenFile;
  kept_ = true;
  keptSize_ = ftello(f_);
  return 0;
}

void File::Undo() {
  output_ = false;
  if (!kept_ && created_) {
    unlink(path_.c_str());
  } else if (begun_ && regular_) {
    (void)!truncate(path_.c_str(), kept_ ? keptSize_ : 0);
  }
}

void File::Discard() {
  if (!f_) return;
  std::fclose(f_);
  f_ = nullptr;
  if (output_) Undo();
}

int File::Close() {
  if (!f_) return 0;
  const bool written = !output_ || (Begin() == 0 && std::fflush(f_) == 0 && !std::ferror(f_));
  const bool closed = std::fclose(f_) == 0;
  f_ = nullptr;
  if (!output_) return closed ? 0 : err::kOpenFile;
  if (written && closed) {
    output_ = false;
    return 0;
  }
  Undo();  // the last bytes may not have reached the file
  return err::kOpenFile;
}

int64_t File::Size() {
  if (!f_) return -1;
  const off_t here = ftello(f_);
  if (here < 0 || fseeko(f_, 0, SEEK_END) != 0) return -1;
  const off_t end = ftello(f_);
  if (fseeko(f_, here, SEEK_SET) != 0) return -1;
  return end;
}

int File::Seek(int64_t pos) {
  return f_ && pos >= 0 && fseeko(f_, static_cast<off_t>(pos), SEEK_SET) == 0 ? 0 : err::kOpenFile;
}

int File::Read(void* out, size_t n) {
  if (n == 0) return 0;
  return f_ && std::fread(out, 1, n, f_) == n ? 0 : err::kOpenFile;
}

int File::Write(const void* data, size_t n) {
  if (n == 0) return 0;
  if (!f_ || (output_ && Begin() != 0)) return err::kOpenFile;
  return std::fwrite(data, 1, n, f_) == n ? 0 : err::kOpenFile;
}

int ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, bool withNul, uint64_t limit) {
  File file;
  if (int rc = file.OpenInput(path)) return rc;
  const int64_t size = file.Size();
  if (size < 0) return err::kOpenFile;
  if (static_cast<uint64_t>(size) > std::min(limit, kMaxWholeFileSize)) return err::kEmptyFile;
  try {
    out.assign(static_cast<size_t>(size) + (withNul ? 1 : 0), 0);
  } catch (const std::bad_alloc&) {
    return err::kEmptyFile;
  }
  if (file.Read(out.data(), static_cast<size_t>(size)) != 0) {
    out.clear();
    return err::kOpenFile;
  }
  return 0;
}

int WriteResultText(const std::string& inFile, const std::string& outFile, std::string_view text, CString& out) {
  if (outFile.empty()) {
    out = std::string(text);
    return 0;
  }
  File file;
  if (int rc = file.OpenOutput(outFile, inFile)) return rc;
  if (int rc = file.Write(text)) return rc;
  return file.Close();
}

}  // namespace frame
