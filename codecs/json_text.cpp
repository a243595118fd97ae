#include "codecs/json_text.h"

namespace {

void AppendUnicodeEscape(std::string& out, unsigned char c) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\u00";
  out += kHex[c >> 4];
  out += kHex[c & 15];
}

void AppendControl(std::string& out, unsigned char c) {
  switch (c) {
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: break;
  }
  AppendUnicodeEscape(out, c);
}

}  // namespace

void AppendJsonEscaped(std::string& out, std::string_view text, bool strayBytesEscaped) {
  out.reserve(out.size() + text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (IsGbkLead(c) && i + 1 < text.size() && IsGbkTrail(static_cast<unsigned char>(text[i + 1]))) {
      out.append(text.data() + i, 2);
      ++i;
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      AppendControl(out, c);
    } else if (c >= 0x80 && strayBytesEscaped) {
      AppendUnicodeEscape(out, c);
    } else {
      out += static_cast<char>(c);
    }
  }
}
