#include "codecs/json_parser.h"

#include <locale.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "codecs/json_text.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
constexpr bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7F; }

// What a byte means inside a string.
enum class StringByte : unsigned char { kPlain, kQuote, kBackslash, kControl, kLead };

struct StringByteTable {
  StringByte kind[256];
  constexpr StringByteTable() : kind() {
    for (int c = 0; c < 256; ++c) {
      const auto byte = static_cast<unsigned char>(c);
      kind[c] = byte == '"'         ? StringByte::kQuote
                : byte == '\\'      ? StringByte::kBackslash
                : IsControl(byte) ? StringByte::kControl
                : IsGbkLead(byte) ? StringByte::kLead
                                  : StringByte::kPlain;
    }
  }
};
constexpr StringByteTable kStringBytes;

// The C library's conversion with '.' as the decimal point, whatever the
// process locale.
double ToDouble(const std::string& token) {
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  return strtod_l(token.c_str(), nullptr, cLocale);
}

}  // namespace

Json Json::Parse(const char* text) { return JsonParser(text).ParseDocument(); }

void JsonParser::ExpectWord(const char* word) {
  for (; *word; ++word) {
    if (NextChar() != *word) ThrowUnexpected();
  }
}

void JsonParser::ThrowUnexpected() const { throw Json::UnexpectedTokenException(ch_, pos_); }

Json JsonParser::ParseValue(bool nested) {
  SkipWhitespace();
  const char next = NextChar();
  StepBack();
  Json value = ParseKind(next);
  if (nested) {
    SkipWhitespace();
  } else if (!AtEnd()) {
    SkipWhitespace();
    NextChar();
    if (!AtEnd()) ThrowUnexpected();
  }
  return value;
}

Json JsonParser::ParseKind(char next) {
  switch (next) {
    case '"': return ParseString();
    case '[': return ParseArray();
    case 't':
    case 'f': return ParseBoolean();
    case 'n': return ParseNull();
    case '{': return ParseObject();
    default: return ParseNumber();
  }
}

// Moves over the digits that follow the current byte, up to the last one.
void JsonParser::SkipDigits() {
  while (IsDigit(text_[pos_ + 1])) ++pos_;
}

// The number is checked where it stands and its text converted once.
Json JsonParser::ParseNumber() {
  NextChar();
  const int start = pos_;
  if (ch_ == '-') NextChar();
  if (!IsDigit(ch_)) ThrowUnexpected();
  if (ch_ != '0') SkipDigits();
  if (IsDigit(NextChar())) ThrowUnexpected();  // no digit after a leading zero
  if (ch_ == '.') {
    if (!IsDigit(NextChar())) ThrowUnexpected();
    SkipDigits();
    NextChar();
  }
  if (ch_ == 'e' || ch_ == 'E') {
    NextChar();
    if (ch_ == '+' || ch_ == '-') NextChar();
    if (!IsDigit(ch_)) ThrowUnexpected();
    SkipDigits();
    NextChar();
  }
  StepBack();
  token_.assign(text_ + start, static_cast<size_t>(pos_ + 1 - start));
  return Json(ToDouble(token_));
}

// The text between the quotes, escapes as written: one scan to the closing
// quote that stops only at a backslash, a control byte or a GBK lead byte,
// and the text built once.
std::string JsonParser::ParseStringToken() {
  SkipWhitespace();
  if (NextChar() != '"') ThrowUnexpected();
  const int start = pos_ + 1;
  int at = start;
  for (;;) {
    at = SkipPlain(at);
    switch (kStringBytes.kind[static_cast<unsigned char>(text_[at])]) {
      case StringByte::kPlain:  // with bit 7 set
        ++at;
        continue;
      case StringByte::kLead:  // the trail byte belongs to its character, even a '\\'
        at += IsGbkTrail(static_cast<unsigned char>(text_[at + 1])) ? 2 : 1;
        continue;
      case StringByte::kBackslash:
        switch (text_[at + 1]) {
          case '"':
          case '/':
          case '\\':
          case 'b':
          case 'f':
          case 'n':
          case 'r':
          case 't': at += 2; continue;
          case 'u':
            for (int i = 2; i < 6; ++i) {
              if (!IsHexDigit(text_[at + i])) FailAt(at + i);
            }
            at += 6;
            continue;
          default: FailAt(at + 1);
        }
      case StringByte::kControl: FailAt(at);  // the end of the text too
      case StringByte::kQuote: break;
    }
    break;
  }
  pos_ = at;
  ch_ = '"';
  return std::string(text_ + start, static_cast<size_t>(at - start));
}

// The index of the first byte from at on that may end a run of plain
// string bytes: sixteen bytes at a time while they lie within the text
// (bytes with bit 7 set stop it too and are told apart by the caller).
int JsonParser::SkipPlain(int at) const {
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\');
  const __m128i space = _mm_set1_epi8(' '), del = _mm_set1_epi8(0x7F);
  while (static_cast<size_t>(at) + 16 <= length_) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text_ + at));
    const __m128i stop = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)),
                                      _mm_or_si128(_mm_cmplt_epi8(v, space), _mm_cmpeq_epi8(v, del)));
    if (const int mask = _mm_movemask_epi8(stop)) return at + __builtin_ctz(static_cast<unsigned>(mask));
    at += 16;
  }
#endif
  while (kStringBytes.kind[static_cast<unsigned char>(text_[at])] == StringByte::kPlain) ++at;
  return at;
}

void JsonParser::FailAt(int at) {
  pos_ = at;
  ch_ = text_[at];
  ThrowUnexpected();
}

Json JsonParser::ParseString() { return Json::ParsedString(ParseStringToken()); }

Json JsonParser::ParseBoolean() {
  const bool value = text_[pos_ + 1] == 't';
  ExpectWord(value ? "true" : "false");
  return Json(value);
}

Json JsonParser::ParseNull() {
  ExpectWord("null");
  return Json();
}

// The items of an object or array between open and close, separated by
// commas; any failure inside is reported at the parser's current byte.
template <typename ParseItem>
void JsonParser::ParseItems(char open, char close, ParseItem parseItem) {
  if (NextChar() != open) ThrowUnexpected();
  if (++depth_ > kMaxDepth) ThrowUnexpected();
  SkipWhitespace();
  if (ch_ == close) {
    NextChar();
  } else {
    try {
      for (;;) {
        parseItem();
        if (NextChar() == close) break;
        if (ch_ != ',') ThrowUnexpected();
      }
    } catch (const std::exception&) {
      ThrowUnexpected();
    }
  }
  --depth_;
}

namespace {

// Sorts a few members by key, keeping the order of equal keys.
void InsertionSort(std::vector<Json::Member>::iterator first, std::vector<Json::Member>::iterator last) {
  for (auto it = first; it != last; ++it) {
    if (it == first || !JsonKeyLess(it->first, (it - 1)->first)) continue;
    Json::Member held = std::move(*it);
    auto hole = it;
    do {
      *hole = std::move(*(hole - 1));
      --hole;
    } while (hole != first && JsonKeyLess(held.first, (hole - 1)->first));
    *hole = std::move(held);
  }
}

}  // namespace

// Members are kept in the order read, sorted by key when the object
// closes (stably: of a repeated key the first stays) and then moved into
// the object.
Json JsonParser::ParseObject() {
  const size_t base = members_.size();
  ParseItems('{', '}', [&] {
    std::string key = ParseStringToken();
    SkipWhitespace();
    if (NextChar() != ':') ThrowUnexpected();
    std::unique_ptr<Json> value(new Json(ParseValue(true)));  // built in place
    members_.emplace_back(std::move(key), std::move(value));
  });
  const auto first = members_.begin() + static_cast<std::ptrdiff_t>(base);
  const auto byKey = [](const Json::Member& a, const Json::Member& b) { return JsonKeyLess(a.first, b.first); };
  if (members_.end() - first <= 16) {
    InsertionSort(first, members_.end());
  } else {
    std::stable_sort(first, members_.end(), byKey);
  }
  const auto last = std::unique(first, members_.end(),
                                [](const Json::Member& a, const Json::Member& b) { return a.first == b.first; });
  Json::Object members(std::make_move_iterator(first), std::make_move_iterator(last));
  members_.resize(base);
  return Json(std::move(members));
}

Json JsonParser::ParseArray() {
  const size_t base = elements_.size();
  ParseItems('[', ']', [&] {
    std::unique_ptr<Json> value(new Json(ParseValue(true)));
    elements_.push_back(std::move(value));
  });
  const auto first = elements_.begin() + static_cast<std::ptrdiff_t>(base);
  Json::Array elements(std::make_move_iterator(first), std::make_move_iterator(elements_.end()));
  elements_.resize(base);
  return Json(std::move(elements));
}
