/*
 * Passes files through a caller's sealer or opener one piece at a time. WriteMessageFile cuts the
 * source by size; ReadMessageFile and ReadBlockFile differ in how they find the end of a text and
 * share ReadTexts for the rest. The input is opened and measured before the output is touched, so
 * an unreadable source leaves the output alone. Every piece written is followed by Keep, and the
 * output is closed explicitly only when all pieces went through.
 */
#include "sm2/envelope/message_file.h"

#include <algorithm>
#include <new>

#include "frame/error_codes.h"
#include "frame/export_args.h"
#include "frame/file_forms.h"
#include "frame/last_error.h"
#include "sm2/gm/gm_message_texts.h"

namespace gm {
namespace {

size_t g_chunkForTests = 0;

// Zero means no override; as a real chunk size it would keep the loop in WriteMessageFile from
// advancing.
size_t ChunkSize() { return g_chunkForTests ? g_chunkForTests : kMessageFileChunk; }

int Allocate(std::vector<uint8_t>& buffer, size_t n) {
  try {
    buffer.resize(n);
  } catch (const std::bad_alloc&) {
    // Turned into a code because the functions here report failure by return value.
    return err::kEmptyFile;
  }
  return 0;
}

}  // namespace

namespace testing {
void SetMessageFileChunk(size_t size) { g_chunkForTests = size; }
}  // namespace testing

int WriteMessageFile(const std::string& inFile, const std::string& outFile, CString& out, const ChunkSealer& seal) {
  frame::File in;
  if (int rc = in.OpenInput(inFile)) return rc;
  const int64_t size = in.Size();
  if (size < 0) return err::kOpenFile;
  const bool toFile = !outFile.empty();
  frame::File output;
  if (toFile) {
    // The input's name goes along so that an output that is the same file can be refused.
    if (int rc = output.OpenOutput(outFile, inFile)) return rc;
  }
  const size_t chunkSize = ChunkSize();
  std::vector<uint8_t> chunk;
  std::string text;
  for (int64_t offset = 0; offset < size; offset += static_cast<int64_t>(chunkSize)) {
    // The last chunk is what remains: a size of 25 with chunks of 10 gives offsets 0, 10 and 20
    // and lengths 10, 10 and 5. A size of 0 never enters the loop.
    const size_t n = static_cast<size_t>(std::min<int64_t>(static_cast<int64_t>(chunkSize), size - offset));
    if (int rc = Allocate(chunk, n)) return rc;
    if (int rc = in.Read(chunk.data(), n)) return rc;
    if (int rc = seal(chunk, text)) return rc;
    if (!toFile) {
      // Without an output file there is nothing to roll back: when a later chunk fails, the texts
      // appended so far remain in out.
      out += text.c_str();
      continue;
    }
    if (int rc = output.Write(text)) return rc;
    // Called after each complete text, so that a failure at a later chunk costs only that chunk
    // and not the texts already written.
    if (int rc = output.Keep()) return rc;
  }
  // The result of Close is returned, so a failure that shows only on closing still reaches the
  // caller.
  return toFile ? output.Close() : 0;
}

void WriteMessageFileForExport(const char* inFile, const char* outFile, CString& out, const ChunkSealer& seal) {
  if (int code = WriteMessageFile(frame::Text(inFile), frame::Text(outFile), out, seal)) return frame::StoreCode(code);
  frame::SetLastError(0);
}

namespace {

// Opens the texts that next gives, one after the other, into outFile.
int ReadTexts(const std::string& inFile, const std::string& outFile,
              const std::function<TextRead(std::string&)>& next, const TextOpener& open) {
  frame::File output;
  if (int rc = output.OpenOutput(outFile, inFile)) return rc;
  std::string text;
  std::vector<uint8_t> content;
  for (;;) {
    // The break of kText leaves only the switch and goes on to open the text; the other cases end
    // the function, and kEnd is the only one that can end it with 0.
    switch (next(text)) {
      case TextRead::kText:
        break;
      case TextRead::kEnd:
        return output.Close();
      case TextRead::kMalformed:
        return err::kParseGmEnvelope;
      case TextRead::kReadFailed:
        return err::kOpenFile;
      case TextRead::kNoMemory:
        return err::kEmptyFile;
    }
    // The text is opened completely before anything is written, so one that fails adds no bytes to
    // the output.
    if (int rc = open(text, content)) return rc;
    if (int rc = output.Write(content.data(), content.size())) return rc;
    if (int rc = output.Keep()) return rc;
  }
}

}  // namespace

int ReadMessageFile(const std::string& inFile, const std::string& outFile, const TextOpener& open) {
  frame::File in;
  if (int rc = in.OpenInput(inFile)) return rc;
  const int64_t size = in.Size();
  if (size < 0) return err::kOpenFile;
  // The reader gets the file's size and a callback that refers to in, so in must outlive it; both
  // live until ReadTexts returns.
  MessageTextReader reader(static_cast<uint64_t>(size), [&](char* to, size_t n) { return in.Read(to, n); });
  return ReadTexts(inFile, outFile, [&](std::string& text) { return reader.Next(text); }, open);
}

int ReadBlockFile(const std::string& inFile, const std::string& outFile, size_t blockChars, const TextOpener& open) {
  frame::File in;
  if (int rc = in.OpenInput(inFile)) return rc;
  const int64_t size = in.Size();
  if (size < 0) return err::kOpenFile;
  uint64_t left = static_cast<uint64_t>(size);
  const auto next = [&](std::string& text) {
    if (left == 0) return TextRead::kEnd;
    // With 2500 characters and blockChars 1000 the texts have 1000, 1000 and 500. blockChars must
    // be above zero, since left would otherwise never shrink.
    const size_t n = static_cast<size_t>(std::min<uint64_t>(left, blockChars));
    try {
      text.resize(n);
    } catch (const std::bad_alloc&) {
      return TextRead::kNoMemory;
    }
    // The code of Read is not passed on; ReadTexts reports err::kOpenFile for it.
    if (in.Read(text.data(), n)) return TextRead::kReadFailed;
    left -= n;
    return TextRead::kText;
  };
  return ReadTexts(inFile, outFile, next, open);
}

}  // namespace gm
