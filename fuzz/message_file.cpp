// Any bytes as an envelope file of the GM/T 0010 and "&" text forms (in a
// memory folder): the message-file reader hands over texts that lie back to
// back from the file's start (all of it when it succeeds); the block reader
// hands over blocks of the size asked (the last one the rest) that make up
// the file.  The input sealed chunk by chunk as texts of DER SEQUENCEs,
// file and text forms, reads back whole.
#include <cstdlib>
#include <string>
#include <vector>

#include "codecs/base64.h"
#include "fuzz/memory_folder.h"
#include "fuzz/sequence_text.h"
#include "sm2/envelope/message_file.h"
#include "sm2/gm/gm_message_texts.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Every text as its own bytes; message texts as long as their headers say.
struct Collect {
  explicit Collect(bool messageTexts) : messages(messageTexts) {}
  bool messages;
  std::string texts;
  size_t count = 0, longest = 0;
  int operator()(const std::string& text, Bytes& content) {
    if (messages && gm::MessageTextLength(text) != text.size()) std::abort();
    texts += text;
    ++count;
    longest = std::max(longest, text.size());
    content.assign(text.begin(), text.end());
    return 0;
  }
};

// A SEQUENCE of the chunk's bytes as Base64.
int Seal(std::span<const uint8_t> chunk, std::string& text) {
  text = SequenceText(chunk.data(), chunk.size());
  return 0;
}

// The content of a sealed text: the bytes after the SEQUENCE's header.
int Unseal(const std::string& text, Bytes& content) {
  CBase64Coder coder;
  coder.Decode(reinterpret_cast<const BYTE*>(text.data()), static_cast<DWORD>(text.size()));
  const BYTE* der = coder.DecodedData();
  const size_t n = coder.DecodedLength();
  if (n < 2) return -1;
  const size_t header = der[1] < 0x80 ? 2 : 2 + (der[1] & 0x7F);
  if (header > n) return -1;
  content.assign(der + header, der + n);
  return 0;
}

void RoundTrip(const std::string& payload, const Bytes& bytes, size_t chunk) {
  gm::testing::SetMessageFileChunk(chunk);
  const std::string made = MemoryFolder() + "/made", back = MemoryFolder() + "/back";
  CString text;
  if (gm::WriteMessageFile(payload, made, text, Seal) != 0 || !text.IsEmpty()) std::abort();
  std::remove(back.c_str());
  if (gm::ReadMessageFile(made, back, Unseal) != 0 || FileBytesOrNone(back) != bytes) std::abort();
  if (gm::WriteMessageFile(payload, "", text, Seal) != 0) std::abort();
  const std::string textFile = PutMemoryFile("text", text.GetString(), static_cast<size_t>(text.GetLength()));
  std::remove(back.c_str());
  if (gm::ReadMessageFile(textFile, back, Unseal) != 0 || FileBytesOrNone(back) != bytes) std::abort();
  gm::testing::SetMessageFileChunk(0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const Bytes bytes(data + 1, data + size);
  const std::string in = PutMemoryFile("in", bytes.data(), bytes.size());
  const std::string out = MemoryFolder() + "/out";
  const std::string file(bytes.begin(), bytes.end());

  std::remove(out.c_str());
  Collect texts(true);
  const int rc = gm::ReadMessageFile(in, out, std::ref(texts));
  if (file.compare(0, texts.texts.size(), texts.texts) != 0 || (rc == 0 && texts.texts != file)) std::abort();

  const size_t blockChars = 1 + data[0] % 97;
  std::remove(out.c_str());
  Collect blocks(false);
  if (gm::ReadBlockFile(in, out, blockChars, std::ref(blocks)) != 0 || blocks.texts != file ||
      blocks.count != (file.size() + blockChars - 1) / blockChars || blocks.longest > blockChars ||
      FileBytesOrNone(out) != bytes) {
    std::abort();
  }

  // 1 to 16 chunks.
  RoundTrip(in, bytes, bytes.size() / (1 + (data[0] >> 4)) + 1);
  return 0;
}
