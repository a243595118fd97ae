// JsonParser: the recursive-descent parser behind Json::Parse, for one text.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "codecs/json.h"

class JsonParser {
 public:
  // Containers nested deeper than this are a syntax error.
  static constexpr int kMaxDepth = 512;

  explicit JsonParser(const char* text) : text_(text ? text : ""), length_(std::strlen(text_)) {}

  // The whole text as one value, optionally surrounded by whitespace.
  Json ParseDocument() { return ParseValue(false); }

 private:
  char NextChar() {
    if (pos_ >= 0 && text_[pos_] == 0) ThrowUnexpected();  // reading past the end
    ++pos_;
    ch_ = text_[pos_];
    return ch_;
  }
  void StepBack() {
    --pos_;
    ch_ = ' ';
  }
  // NextChar until a byte that is not blank, tab, line feed or carriage
  // return, then one back (ch keeps that byte): only the first step can be
  // at the end.
  void SkipWhitespace() {
    if (pos_ >= 0 && text_[pos_] == 0) ThrowUnexpected();
    do {
      ++pos_;
    } while (text_[pos_] == ' ' || text_[pos_] == '\n' || text_[pos_] == '\r' || text_[pos_] == '\t');
    ch_ = text_[pos_];
    --pos_;
  }
  bool AtEnd() const { return ch_ == 0; }
  void ExpectWord(const char* word);
  [[noreturn]] void ThrowUnexpected() const;
  [[noreturn]] void FailAt(int at);  // at the byte at that index

  Json ParseValue(bool nested);
  Json ParseKind(char next);  // the value that begins with next
  Json ParseNumber();
  Json ParseString();
  std::string ParseStringToken();
  Json ParseBoolean();
  Json ParseNull();
  Json ParseObject();
  Json ParseArray();
  template <typename ParseItem>
  void ParseItems(char open, char close, ParseItem parseItem);
  void SkipDigits();
  int SkipPlain(int at) const;

  const char* text_;
  size_t length_;
  int pos_ = -1;
  char ch_ = ' ';
  std::string token_;  // a number's text, for the conversion
  // The members and elements of the open containers, innermost last; each
  // container takes its own in one block when it closes.
  std::vector<Json::Member> members_;
  std::vector<std::unique_ptr<Json>> elements_;
  int depth_ = 0;
};
