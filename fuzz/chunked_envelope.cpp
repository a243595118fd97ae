// Any bytes as a chunked envelope file in a memory folder: the reader, by
// both trailer rules, hands the opener only messages that the file's blocks
// hold (no more than 3 bytes for each 4 characters of the blocks) and
// writes no more than they gave; a failed read keeps the content of the
// blocks opened before it.  The checker answers without crashing.  The
// input cut into chunks by the maker (file and text forms, with and
// without digest) reads back whole and checks intact.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/memory_folder.h"
#include "rsa/chunked_envelope_file.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Gives each message as its content; refuses one that begins with 0xFF.
struct Opener {
  size_t given = 0, messages = 0;
  Bytes kept;
  int operator()(std::span<const uint8_t> message, Bytes& content) {
    if (!message.empty() && message[0] == 0xFF) return -7;
    content.assign(message.begin(), message.end());
    given += message.size();
    ++messages;
    kept.insert(kept.end(), message.begin(), message.end());
    return 0;
  }
};

void Read(const std::string& in, const std::string& out, rsa::TrailerRule rule, size_t fileSize) {
  std::remove(out.c_str());
  Opener opener;
  const int rc = rsa::ReadChunkedEnvelope(in, out, rule, std::ref(opener));
  // A block of n characters decodes to (n + 3) / 4 * 3 bytes at most.
  if (opener.given > fileSize / 4 * 3 + 3 * opener.messages) std::abort();
  const Bytes written = FileBytesOrNone(out);
  if (rc == 0 ? written != opener.kept : written.size() > opener.kept.size()) std::abort();
}

// Makes an envelope of payload, reads it back and checks it.
void RoundTrip(const std::string& payload, const Bytes& bytes, size_t chunk, bool digest) {
  const std::string made = MemoryFolder() + "/made", back = MemoryFolder() + "/back";
  const auto seal = [](std::span<const uint8_t> c, Bytes& message) {
    message.assign(c.begin(), c.end());
    return 0;
  };
  CString text;
  if (rsa::WriteChunkedEnvelope(payload, made, text, chunk, digest, seal) != 0 || !text.IsEmpty()) std::abort();
  // A signed envelope of no content is the length field alone: nothing to check.
  if (digest && !bytes.empty() && rsa::CheckChunkedEnvelope(made) != 0) std::abort();
  Opener opener;
  const auto rule = digest ? rsa::TrailerRule::kDetect : rsa::TrailerRule::kLengthField;
  std::remove(back.c_str());
  const int rc = rsa::ReadChunkedEnvelope(made, back, rule, std::ref(opener));
  // The opener refuses a block whose message begins with 0xFF.
  bool refused = false;
  for (size_t at = 0; at < bytes.size(); at += chunk) refused |= bytes[at] == 0xFF;
  if ((rc == 0) == refused || (rc == 0 && FileBytesOrNone(back) != bytes)) std::abort();

  if (rsa::WriteChunkedEnvelope(payload, "", text, chunk, digest, seal) != 0) std::abort();
  const std::string textFile = PutMemoryFile("text", text.GetString(), static_cast<size_t>(text.GetLength()));
  std::remove(back.c_str());
  Opener fromText;
  if (rsa::ReadChunkedEnvelope(textFile, back, rsa::TrailerRule::kLengthField, std::ref(fromText)) != rc ||
      (rc == 0 && FileBytesOrNone(back) != bytes)) {
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string in = PutMemoryFile("in", data + 1, size - 1);
  const std::string out = MemoryFolder() + "/out";
  Read(in, out, data[0] & 1 ? rsa::TrailerRule::kDetect : rsa::TrailerRule::kLengthField, size - 1);
  const int check = rsa::CheckChunkedEnvelope(in);
  if (check != 0 && check != -1 && check != -2) std::abort();

  const Bytes bytes(data + 1, data + size);
  // 1 to 16 chunks.
  RoundTrip(in, bytes, bytes.size() / (1 + (data[0] >> 2) % 16) + 1, (data[0] & 2) != 0);
  return 0;
}
