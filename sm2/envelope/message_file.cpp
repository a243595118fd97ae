#include "sm2/envelope/message_file.h"

#include <algorithm>
#include <new>

#include "frame/error_codes.h"
#include "frame/file_forms.h"
#include "sm2/gm/gm_message_texts.h"

namespace gm {
namespace {

size_t g_chunkForTests = 0;

size_t ChunkSize() { return g_chunkForTests ? g_chunkForTests : kMessageFileChunk; }

int Allocate(std::vector<uint8_t>& buffer, size_t n) {
  try {
    buffer.resize(n);
  } catch (const std::bad_alloc&) {
    return err::kEmptyFile;
  }
  return 0;
}

// The output file, made at its first write (or at the end when nothing was
// written).
class LateOutput {
 public:
  explicit LateOutput(const std::string& path) : path_(path) {}

  int Write(const void* data, size_t n) {
    if (!open_) {
      if (int rc = file_.OpenOutput(path_)) return rc;
      open_ = true;
    }
    return file_.Write(data, n);
  }
  // Makes the file when nothing was written; 0 when all of it reached it.
  int Finish() {
    if (int rc = Write(nullptr, 0)) return rc;
    return file_.Close();
  }

 private:
  std::string path_;
  frame::File file_;
  bool open_ = false;
};

}  // namespace

namespace testing {
void SetMessageFileChunk(size_t size) { g_chunkForTests = size; }
}  // namespace testing

int WriteMessageFile(const std::string& inFile, const std::string& outFile, CString& out, const ChunkSealer& seal) {
  frame::File in;
  if (int rc = in.OpenReadOnly(inFile)) return rc;
  const int64_t size = in.Size();
  if (size < 0) return err::kOpenFile;
  const bool toFile = !outFile.empty();
  if (toFile && frame::SameFile(inFile, outFile)) return err::kOpenFile;
  LateOutput output(outFile);
  const size_t chunkSize = ChunkSize();
  std::vector<uint8_t> chunk;
  std::string text;
  for (int64_t offset = 0; offset < size; offset += static_cast<int64_t>(chunkSize)) {
    const size_t n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(chunkSize), size - offset));
    if (int rc = Allocate(chunk, n)) return rc;
    if (int rc = in.Read(chunk.data(), n)) return rc;
    if (int rc = seal(chunk, text)) return rc;
    if (!toFile) {
      out += text.c_str();
    } else if (int rc = output.Write(text.data(), text.size())) {
      return rc;
    }
  }
  return toFile ? output.Finish() : 0;
}

int ReadMessageFile(const std::string& inFile, const std::string& outFile, const TextOpener& open) {
  frame::File in;
  if (int rc = in.OpenReadOnly(inFile)) return rc;
  const int64_t size = in.Size();
  if (size < 0) return err::kOpenFile;
  if (outFile.empty() || frame::SameFile(inFile, outFile)) return err::kOpenFile;
  LateOutput output(outFile);
  MessageTextReader reader(static_cast<uint64_t>(size), [&](char* to, size_t n) { return in.Read(to, n); });
  std::string text;
  std::vector<uint8_t> content;
  for (;;) {
    switch (reader.Next(text)) {
      case TextRead::kText:
        break;
      case TextRead::kEnd:
        return output.Finish();
      case TextRead::kMalformed:
        return err::kParseGmEnvelope;
      case TextRead::kReadFailed:
        return err::kOpenFile;
      case TextRead::kNoMemory:
        return err::kEmptyFile;
    }
    if (int rc = open(text, content)) return rc;
    if (int rc = output.Write(content.data(), content.size())) return rc;
  }
}

}  // namespace gm
