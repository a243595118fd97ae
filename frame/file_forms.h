// Files of the file-form exports: inputs opened read-only with 64-bit sizes
// and every read checked; outputs that refuse the form's input file and that
// go back to what they were when the form fails.  Failures are the codes of
// the exports: err::kOpenFile for a file that does not open, an output that
// is the input, or a short read or write; err::kEmptyFile for a buffer that
// cannot be had.
#pragma once

#include <sys/types.h>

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
  // An output that was not closed belongs to a form that failed: Discard().
  ~File() { Discard(); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // Read-only, so a file the user may only read can be signed or checked.
  int OpenInput(const std::string& path);
  // The output of a form whose input is inFile: refused when both name the
  // same file (device and inode), before anything of it changes.  A missing
  // file is created; one that exists is emptied only when the first byte is
  // written, so a form that fails before then leaves it as it was.
  int OpenOutput(const std::string& path, const std::string& inFile);
  // What has been written is flushed to the file and stays, should the form
  // fail later (the finished blocks of the chunked forms).  0, or
  // err::kOpenFile when it does not reach the file.
  int Keep();
  // Ends the file.  An output is complete now (one that nothing was written
  // to is emptied); when its last bytes do not reach the file it is
  // discarded.  0, or err::kOpenFile.
  int Close();

  int64_t Size();  // -1 when unknown
  int Seek(int64_t pos);
  // Exactly n bytes, or err::kOpenFile.
  int Read(void* out, size_t n);
  int Write(const void* data, size_t n);
  int Write(std::string_view text) { return Write(text.data(), text.size()); }

 private:
  // Empties an output that existed, before its first byte is written.
  int Begin();
  // Closes the file; an output belongs to a form that failed (Undo).
  void Discard();
  // A failed form's output, closed: what it kept stays (bytes written after
  // it are cut off); otherwise a file it made is removed and one that
  // existed is emptied if writing had begun.
  void Undo();

  FILE* f_ = nullptr;
  std::string path_;
  bool output_ = false, created_ = false, begun_ = false, kept_ = false, regular_ = false;
  off_t keptSize_ = 0;
};

// Largest input file the file forms take whole (their lengths are 32-bit).
inline constexpr uint64_t kMaxWholeFileSize = 0xFFFFFFFFull;

// The whole of a file; withNul adds a terminating 0 byte after the data.  A
// file larger than limit is refused with err::kEmptyFile before anything is
// allocated.
int ReadWholeFile(const std::string& path, std::vector<uint8_t>& out, bool withNul = false,
                  uint64_t limit = kMaxWholeFileSize);

// The result text of a form whose input is inFile: to outFile when it is
// named (exactly its bytes; refused when it is the input), else into out.
int WriteResultText(const std::string& inFile, const std::string& outFile, std::string_view text, CString& out);

}  // namespace frame
