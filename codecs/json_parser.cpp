#include "codecs/json_parser.h"

#include <locale.h>

#include <cstdlib>

#include "codecs/json_text.h"

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsWhitespace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool IsControl(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte < 0x20 || byte == 0x7F;
}

// The C library's conversion with '.' as the decimal point, whatever the
// process locale.
double ToDouble(const std::string& token) {
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  return strtod_l(token.c_str(), nullptr, cLocale);
}

}  // namespace

Json Json::Parse(const char* text) { return JsonParser(text).ParseDocument(); }

char JsonParser::NextChar() {
  if (pos_ >= 0 && text_[pos_] == 0) ThrowUnexpected();
  ++pos_;
  ch_ = text_[pos_];
  return ch_;
}

void JsonParser::StepBack() {
  --pos_;
  ch_ = ' ';
}

void JsonParser::SkipWhitespace() {
  while (IsWhitespace(NextChar())) {
  }
  --pos_;
}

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
  Json value;
  switch (next) {
    case '"': value = ParseString(); break;
    case '[': value = ParseArray(); break;
    case 't':
    case 'f': value = ParseBoolean(); break;
    case 'n': value = ParseNull(); break;
    case '{': value = ParseObject(); break;
    default: value = ParseNumber(); break;
  }
  if (nested) {
    SkipWhitespace();
  } else if (!AtEnd()) {
    SkipWhitespace();
    NextChar();
    if (!AtEnd()) ThrowUnexpected();
  }
  return value;
}

// Appends the digits that follow the current byte and steps back from the
// first byte that is not one.
void JsonParser::AppendDigits() {
  while (IsDigit(NextChar())) AppendToken();
  StepBack();
}

Json JsonParser::ParseNumber() {
  token_.clear();
  NextChar();
  if (ch_ == '-') {
    AppendToken();
    NextChar();
  }
  if (!IsDigit(ch_)) ThrowUnexpected();
  AppendToken();
  if (ch_ != '0') AppendDigits();
  if (IsDigit(NextChar())) ThrowUnexpected();  // no digit after a leading zero
  if (ch_ == '.') {
    AppendToken();
    if (!IsDigit(NextChar())) ThrowUnexpected();
    AppendToken();
    AppendDigits();
    NextChar();
  }
  if (ch_ == 'e' || ch_ == 'E') {
    AppendToken();
    NextChar();
    if (ch_ == '+' || ch_ == '-') {
      AppendToken();
      NextChar();
    }
    if (!IsDigit(ch_)) ThrowUnexpected();
    AppendToken();
    AppendDigits();
    NextChar();
  }
  StepBack();
  return Json(ToDouble(token_));
}

std::string JsonParser::ParseStringToken() {
  token_.clear();
  SkipWhitespace();
  if (NextChar() != '"') ThrowUnexpected();
  while (NextChar() != '"') {
    if (IsControl(ch_)) ThrowUnexpected();
    AppendToken();
    if (IsGbkLead(static_cast<unsigned char>(ch_)) && IsGbkTrail(static_cast<unsigned char>(text_[pos_ + 1]))) {
      NextChar();  // the trail byte belongs to its character, even a '\\'
      AppendToken();
      continue;
    }
    if (ch_ != '\\') continue;
    switch (NextChar()) {
      case '"':
      case '/':
      case '\\':
      case 'b':
      case 'f':
      case 'n':
      case 'r':
      case 't': AppendToken(); break;
      case 'u':
        AppendToken();
        for (int i = 0; i < 4; ++i) {
          if (!IsHexDigit(NextChar())) ThrowUnexpected();
          AppendToken();
        }
        break;
      default: ThrowUnexpected();
    }
  }
  return token_;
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

Json JsonParser::ParseObject() {
  Json::Object members;
  ParseItems('{', '}', [&] {
    std::string key = ParseStringToken();
    SkipWhitespace();
    if (NextChar() != ':') ThrowUnexpected();
    Json value = ParseValue(true);
    if (!members.contains(key)) members.emplace(std::move(key), std::make_unique<Json>(std::move(value)));
  });
  return Json(std::move(members));
}

Json JsonParser::ParseArray() {
  Json::Array elements;
  ParseItems('[', ']', [&] { elements.push_back(std::make_unique<Json>(ParseValue(true))); });
  return Json(std::move(elements));
}
