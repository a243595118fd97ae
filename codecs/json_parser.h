// JsonParser: the recursive-descent parser behind Json::Parse, for one text.
#pragma once

#include <string>

#include "codecs/json.h"

class JsonParser {
 public:
  // Containers nested deeper than this are a syntax error.
  static constexpr int kMaxDepth = 512;

  explicit JsonParser(const char* text) : text_(text ? text : "") {}

  // The whole text as one value, optionally surrounded by whitespace.
  Json ParseDocument() { return ParseValue(false); }

 private:
  char NextChar();
  void StepBack();
  void SkipWhitespace();
  bool AtEnd() const { return ch_ == 0; }
  void AppendToken() { token_ += ch_; }
  void ExpectWord(const char* word);
  [[noreturn]] void ThrowUnexpected() const;

  Json ParseValue(bool nested);
  Json ParseNumber();
  Json ParseString();
  std::string ParseStringToken();
  Json ParseBoolean();
  Json ParseNull();
  Json ParseObject();
  Json ParseArray();
  template <typename ParseItem>
  void ParseItems(char open, char close, ParseItem parseItem);
  void AppendDigits();

  const char* text_;
  int pos_ = -1;
  char ch_ = ' ';
  std::string token_;
  int depth_ = 0;
};
