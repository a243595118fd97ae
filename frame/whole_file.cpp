#include "frame/whole_file.h"

#include <cstdio>
#include <memory>
#include <new>

#include "frame/error_codes.h"

namespace frame {
namespace {

struct FileClose {
  void operator()(FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<FILE, FileClose>;

}  // namespace

int ReadWholeFile(const char* path, std::vector<uint8_t>& bytes) {
  File file(path && *path ? std::fopen(path, "r+b") : nullptr);
  if (!file) return err::kOpenFile;
  if (fseeko(file.get(), 0, SEEK_END) != 0) return err::kOpenFile;
  const off_t end = ftello(file.get());
  if (end < 0 || fseeko(file.get(), 0, SEEK_SET) != 0) return err::kOpenFile;
  if (static_cast<uint64_t>(end) > kMaxInputFileSize) return err::kEmptyFile;
  const size_t size = static_cast<size_t>(end);
  try {
    bytes.assign(size, 0);
  } catch (const std::bad_alloc&) {
    return err::kEmptyFile;
  }
  if (size > 0 && std::fread(bytes.data(), 1, size, file.get()) != size) {
    bytes.clear();
    return err::kOpenFile;
  }
  return 0;
}

int WriteWholeFile(const char* path, const void* data, size_t size) {
  File file(path && *path ? std::fopen(path, "w+b") : nullptr);
  if (!file) return err::kOpenFile;
  if (size > 0 && std::fwrite(data, 1, size, file.get()) != size) return err::kOpenFile;
  return std::fclose(file.release()) == 0 ? 0 : err::kOpenFile;
}

}  // namespace frame
