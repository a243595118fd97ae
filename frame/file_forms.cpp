#include "frame/file_forms.h"

#include <sys/stat.h>

#include <new>

#include "frame/error_codes.h"

namespace frame {

int File::OpenInput(const std::string& path) {
  Close();
  f_ = std::fopen(path.c_str(), "r+b");
  return f_ ? 0 : err::kOpenFile;
}

int File::OpenReadOnly(const std::string& path) {
  Close();
  f_ = std::fopen(path.c_str(), "rb");
  return f_ ? 0 : err::kOpenFile;
}

int File::OpenOutput(const std::string& path) {
  Close();
  f_ = path.empty() ? nullptr : std::fopen(path.c_str(), "w+b");
  return f_ ? 0 : err::kOpenFile;
}

int File::Close() {
  if (!f_) return 0;
  const int rc = std::fclose(f_);
  f_ = nullptr;
  return rc == 0 ? 0 : err::kOpenFile;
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
  return f_ && std::fwrite(data, 1, n, f_) == n ? 0 : err::kOpenFile;
}

int ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, bool withNul) {
  File file;
  if (int rc = file.OpenInput(path)) return rc;
  const int64_t size = file.Size();
  if (size < 0) return err::kOpenFile;
  if (static_cast<uint64_t>(size) > kMaxWholeFileSize) return err::kEmptyFile;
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

bool SameFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  if (a.empty() || b.empty() || stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int WriteResultText(const std::string& outFile, std::string_view text, CString& out) {
  if (outFile.empty()) {
    out = std::string(text);
    return 0;
  }
  File file;
  if (int rc = file.OpenOutput(outFile)) return rc;
  if (int rc = file.Write(text)) return rc;
  return file.Close();
}

}  // namespace frame
