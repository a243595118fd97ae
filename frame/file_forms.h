// Files of the file-form exports: inputs opened for update ("r+b") or
// read-only ("rb") with 64-bit sizes and every read checked, outputs opened
// "w+b" with every write checked.  Failures are the codes of the exports:
// err::kOpenFile for a file that does not open or a short read or write,
// err::kEmptyFile for a buffer that cannot be had.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/CString.h"

namespace frame {

class File {
 public:
  File() = default;
  ~File() { Close(); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  int OpenInput(const std::string& path);     // "r+b"
  int OpenReadOnly(const std::string& path);  // "rb"
  int OpenOutput(const std::string& path);    // "w+b"
  // 0 when closed cleanly (everything written reached the file).
  int Close();

  int64_t Size();  // -1 when unknown
  int Seek(int64_t pos);
  // Exactly n bytes, or err::kOpenFile.
  int Read(void* out, size_t n);
  int Write(const void* data, size_t n);
  int Write(std::string_view text) { return Write(text.data(), text.size()); }

 private:
  FILE* f_ = nullptr;
};

// Largest input file the file forms take whole (their lengths are 32-bit).
inline constexpr uint64_t kMaxWholeFileSize = 0xFFFFFFFFull;

// The whole of a file; withNul adds a terminating 0 byte after the data.  A
// file larger than kMaxWholeFileSize is refused with err::kEmptyFile.
int ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, bool withNul = false);

// True when both names lead to the same file (device and inode).
bool SameFile(const std::string& a, const std::string& b);

// The text to outFile when it is named (exactly its bytes), else into out.
int WriteResultText(const std::string& outFile, std::string_view text, CString& out);

}  // namespace frame
