// MessageTextReader on any text stays inside it, and the texts it gives lie
// back to back from its start, each as long as its header says.  Texts made
// here from the input (SEQUENCEs of its bytes, lengths in every form) come
// back exactly as they were joined.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/sequence_text.h"
#include "sm2/gm/gm_message_texts.h"

namespace {

std::vector<std::string> Split(const std::string& source, gm::TextRead& last) {
  size_t at = 0;
  gm::MessageTextReader reader(source.size(), [&](char* out, size_t n) {
    if (n > source.size() - at) std::abort();
    std::memcpy(out, source.data() + at, n);
    at += n;
    return 0;
  });
  std::vector<std::string> texts;
  std::string text;
  while ((last = reader.Next(text)) == gm::TextRead::kText) texts.push_back(text);
  return texts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  const std::string source(reinterpret_cast<const char*>(data), size);
  gm::TextRead last;
  std::string joined;
  for (const std::string& text : Split(source, last)) {
    if (gm::MessageTextLength(text) != text.size()) std::abort();
    joined += text;
  }
  if (source.compare(0, joined.size(), joined) != 0) std::abort();
  if ((last == gm::TextRead::kEnd) != (joined.size() == size)) std::abort();

  // Each input byte b starts a text of b * 3 content bytes (up to 765) taken
  // from the input that follows.
  std::vector<std::string> made;
  for (size_t i = 0; i < size; ++i) {
    const size_t n = std::min<size_t>(size_t{data[i]} * 3, size - i - 1);
    made.push_back(SequenceText(data + i + 1, n));
    i += n;
  }
  std::string all;
  for (const std::string& t : made) all += t;
  if (Split(all, last) != made || last != gm::TextRead::kEnd) std::abort();
  return 0;
}
