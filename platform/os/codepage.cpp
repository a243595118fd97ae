/*
 * Converts text between the ANSI code page, UTF-8 and UTF-16 through iconv. The other conversions
 * end in ConvertText, which sees plain bytes; ToUtf16 and FromUtf16 turn 16-bit units into
 * UTF-16LE bytes and back around it. A conversion gives the whole text or nullopt, except in
 * Utf16ToAnsiLossy, which retries piece by piece.
 */
#include "platform/os/codepage.h"

#include <cerrno>
#include <iconv.h>

#include <memory>

namespace platform {
namespace {

struct IconvCloser {
  void operator()(iconv_t cd) const { iconv_close(cd); }
};

}  // namespace

std::optional<std::string> ConvertText(std::string_view text, const char* from, const char* to) {
  iconv_t raw = iconv_open(to, from);
  if (raw == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
  std::unique_ptr<std::remove_pointer_t<iconv_t>, IconvCloser> cd(raw);

  std::string out;
  out.resize(text.size() * 4 + 16);
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  size_t done = 0;
  while (true) {
    char* dst = out.data() + done;
    size_t dstLeft = out.size() - done;
    size_t rc = iconv(cd.get(), inLeft ? &in : nullptr, &inLeft, &dst, &dstLeft);
    // Counted before out grows, since dstLeft refers to the old size. The next pass takes a fresh
    // dst because resize may move the buffer.
    done = out.size() - dstLeft;
    if (rc != static_cast<size_t>(-1)) {
      if (inLeft == 0) break;
      continue;
    }
    // E2BIG only asks for more room; an invalid sequence or a character cut off at the end gives
    // up the whole text.
    if (errno != E2BIG) return std::nullopt;
    out.resize(out.size() * 2);
  }
  out.resize(done);
  return out;
}

std::optional<std::string> AnsiToUtf8(std::string_view ansi) { return ConvertText(ansi, kAnsiCodePage, "UTF-8"); }

std::optional<std::string> Utf8ToAnsi(std::string_view utf8) { return ConvertText(utf8, "UTF-8", kAnsiCodePage); }

namespace {

std::optional<std::u16string> ToUtf16(std::string_view text, const char* from) {
  auto bytes = ConvertText(text, from, "UTF-16LE");
  if (!bytes) return std::nullopt;
  std::u16string out(bytes->size() / 2, u'\0');
  for (size_t i = 0; i < out.size(); ++i) {
    // Low byte first on any host: 0x2D then 0x4E gives 0x4E2D. The unsigned casts stop bytes from
    // 0x80 up from sign-extending.
    out[i] = static_cast<char16_t>(static_cast<unsigned char>((*bytes)[2 * i]) |
                                   (static_cast<unsigned char>((*bytes)[2 * i + 1]) << 8));
  }
  return out;
}

std::optional<std::string> FromUtf16(std::u16string_view utf16, const char* to) {
  std::string bytes;
  bytes.reserve(utf16.size() * 2);
  for (char16_t c : utf16) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return ConvertText(bytes, "UTF-16LE", to);
}

}  // namespace

std::optional<std::u16string> AnsiToUtf16(std::string_view ansi) { return ToUtf16(ansi, kAnsiCodePage); }

std::optional<std::string> Utf16ToAnsi(std::u16string_view utf16) { return FromUtf16(utf16, kAnsiCodePage); }

std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8) { return ToUtf16(utf8, "UTF-8"); }

std::optional<std::string> Utf16ToUtf8(std::u16string_view utf16) { return FromUtf16(utf16, "UTF-8"); }

std::string Utf16ToAnsiLossy(std::u16string_view utf16) {
  if (auto whole = Utf16ToAnsi(utf16)) return *whole;
  std::string out;
  for (size_t i = 0; i < utf16.size();) {
    const bool pair = i + 1 < utf16.size() && utf16[i] >= 0xD800 && utf16[i] <= 0xDBFF && utf16[i + 1] >= 0xDC00 &&
                      utf16[i + 1] <= 0xDFFF;
    // A surrogate pair is tried as one piece, so D83D DE00 yields one "?" and not two.
    const size_t n = pair ? 2 : 1;
    auto one = Utf16ToAnsi(utf16.substr(i, n));
    out += one ? *one : "?";
    i += n;
  }
  return out;
}

size_t AnsiPrefixLength(std::string_view ansi, size_t maxBytes) {
  size_t n = 0;
  while (n < ansi.size()) {
    const auto c = static_cast<unsigned char>(ansi[n]);
    // For bytes 41 D6 D0 and maxBytes 2, the pair would end at 3, so the result is 1. A lead byte
    // that ends the text counts as one byte.
    const size_t width = (c >= 0x81 && c <= 0xFE && n + 1 < ansi.size()) ? 2 : 1;
    if (n + width > maxBytes) break;
    n += width;
  }
  return n;
}

}  // namespace platform
