#include "sm2/gm/gm_message_texts.h"

#include <algorithm>
#include <new>
#include <vector>

#include "codecs/base64.h"

namespace gm {

namespace {

constexpr unsigned char kSequence = 0x30;
constexpr size_t kMaxLengthOctets = 4;

bool IsBase64Char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/' || c == '=';
}

// The bytes of the first n characters of head (n a multiple of 4), or an
// empty result when they are not all Base64 characters.
std::vector<BYTE> DecodeHead(std::string_view head, size_t n) {
  if (head.size() < n || !std::all_of(head.begin(), head.begin() + static_cast<long>(n), IsBase64Char)) return {};
  CBase64Coder coder;
  coder.Decode(reinterpret_cast<const BYTE*>(head.data()), static_cast<DWORD>(n));
  return std::vector<BYTE>(coder.DecodedData(), coder.DecodedData() + coder.DecodedLength());
}

}  // namespace

std::optional<uint64_t> MessageTextLength(std::string_view head) {
  std::vector<BYTE> bytes = DecodeHead(head, 4);
  if (bytes.size() < 2 || bytes[0] != kSequence || bytes[1] == 0x80) return std::nullopt;
  uint64_t headerSize = 2;
  uint64_t contentSize = bytes[1];
  if (bytes[1] > 0x80) {
    const size_t octets = bytes[1] & 0x7F;
    if (octets > kMaxLengthOctets) return std::nullopt;
    headerSize += octets;
    bytes = DecodeHead(head, (headerSize + 2) / 3 * 4);
    if (bytes.size() < headerSize) return std::nullopt;
    contentSize = 0;
    for (size_t i = 0; i < octets; ++i) contentSize = (contentSize << 8) | bytes[2 + i];
  }
  return (headerSize + contentSize + 2) / 3 * 4;
}

TextRead MessageTextReader::Next(std::string& text) {
  if (failed_ != TextRead::kText) return failed_;
  if (pending_.empty() && left_ == 0) return TextRead::kEnd;
  const auto fail = [this](TextRead why) { return failed_ = why; };
  try {
    // The head: what is pending, then up to kMessageHeadChars from the source.
    std::string head = std::move(pending_);
    pending_.clear();
    if (head.size() < kMessageHeadChars && left_ > 0) {
      const size_t more = static_cast<size_t>(std::min<uint64_t>(kMessageHeadChars - head.size(), left_));
      const size_t at = head.size();
      head.resize(at + more);
      if (read_(head.data() + at, more) != 0) return fail(TextRead::kReadFailed);
      left_ -= more;
    }
    const std::optional<uint64_t> length = MessageTextLength(head);
    if (!length || *length > head.size() + left_) return fail(TextRead::kMalformed);
    if (*length <= head.size()) {
      pending_ = head.substr(static_cast<size_t>(*length));
      head.resize(static_cast<size_t>(*length));
    } else {
      const size_t at = head.size();
      const size_t more = static_cast<size_t>(*length - at);
      head.resize(static_cast<size_t>(*length));
      if (read_(head.data() + at, more) != 0) return fail(TextRead::kReadFailed);
      left_ -= more;
    }
    text = std::move(head);
    return TextRead::kText;
  } catch (const std::bad_alloc&) {
    return fail(TextRead::kNoMemory);
  }
}

}  // namespace gm
