// The Base64 message texts of the envelope file forms, which lie back to
// back with no separator: where each one ends, found from the DER header
// that its first characters decode to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace gm {

// The characters of a text's beginning that hold the longest header read
// here (the SEQUENCE tag, 0x84 and four length octets).
inline constexpr size_t kMessageHeadChars = 8;

// The length in characters of the message text that begins with head (its
// first characters; those after kMessageHeadChars are not looked at):
// 4 x ceil(total / 3) for the total bytes of the DER SEQUENCE whose header
// they decode to.  nullopt when head does not begin a SEQUENCE of definite
// length with at most four length octets, or is too short to hold its
// header.
std::optional<uint64_t> MessageTextLength(std::string_view head);

enum class TextRead { kText, kEnd, kMalformed, kReadFailed, kNoMemory };

// The message texts of a source of a known number of characters (a file
// form's input), one after the other.
class MessageTextReader {
 public:
  // Reads exactly the next n characters of the source into out: 0, or any
  // other value when it cannot.
  using ReadFn = std::function<int(char* out, size_t n)>;

  MessageTextReader(uint64_t size, ReadFn read) : left_(size), read_(std::move(read)) {}

  // The next whole text: kText with text set; kEnd after the last one;
  // kMalformed when the rest does not begin with a message text that fits
  // in it; kReadFailed or kNoMemory when the source or memory fails.  After
  // a failure every call gives that failure again.
  TextRead Next(std::string& text);

 private:
  uint64_t left_;        // characters not yet read from the source
  std::string pending_;  // characters read beyond the last text
  ReadFn read_;
  TextRead failed_ = TextRead::kText;
};

}  // namespace gm
