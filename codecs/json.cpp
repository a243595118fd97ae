#include "codecs/json.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <type_traits>

#include "codecs/json_text.h"

namespace {

// The token as the message shows it: itself when printable in the C locale,
// else its signed value and "(ASCII)".
std::string TokenText(char token) {
  const auto byte = static_cast<unsigned char>(token);
  if (byte < 0x80 && std::isprint(byte)) return std::string(1, token);
  return std::to_string(static_cast<int>(static_cast<signed char>(token))) + "(ASCII)";
}

Json::Object CopyMembers(const Json::Object& members) {
  Json::Object copy;
  copy.reserve(members.size());
  for (const auto& [key, value] : members) copy.emplace_back(key, std::make_unique<Json>(*value));
  return copy;
}

Json::Array CopyElements(const Json::Array& elements) {
  Json::Array copy;
  copy.reserve(elements.size());
  for (const auto& element : elements) copy.push_back(std::make_unique<Json>(*element));
  return copy;
}

}  // namespace

Json::UnexpectedTokenException::UnexpectedTokenException(char t, int p) : token(t), pos(p) {
  message = t == 0 ? "SyntaxError: Unexpected end of input"
                   : "SyntaxError: Unexpected token " + TokenText(t) + " at pos " + std::to_string(p);
}

Json::Json(double number) : type_(kNumber), value_(number) {}
Json::Json(bool boolean) : type_(kBoolean), value_(boolean) {}
Json::Json(const std::string& text) : type_(kString), value_(String{text, false}) {}
Json::Json(const char* text) : type_(kString), value_(String{text ? text : "", false}) {}
Json::Json(Object members) : type_(kObject), value_(std::move(members)) {}
Json::Json(Array elements) : type_(kArray), value_(std::move(elements)) {}

Json::Json(const Json& other) : type_(other.type_) {
  std::visit(
      [this](const auto& value) {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, Object>) {
          value_ = CopyMembers(value);
        } else if constexpr (std::is_same_v<T, Array>) {
          value_ = CopyElements(value);
        } else {
          value_ = value;
        }
      },
      other.value_);
}

Json::Json(Json&& other) noexcept : type_(other.type_), value_(std::move(other.value_)) {
  other.value_ = std::monostate{};
}

Json& Json::operator=(const Json& other) {
  if (this != &other) *this = Json(other);
  return *this;
}

Json& Json::operator=(Json&& other) noexcept {
  if (this != &other) {
    type_ = other.type_;
    value_ = std::move(other.value_);
    other.value_ = std::monostate{};
  }
  return *this;
}

Json& Json::operator=(const char* text) {
  Json string(text);  // first: text may lie inside this value
  *this = std::move(string);
  return *this;
}

Json Json::ParsedString(std::string text) {
  Json json;
  json.type_ = kString;
  json.value_ = String{std::move(text), true};
  return json;
}

void Json::Clear() {
  type_ = kNull;
  value_ = std::monostate{};
}

int Json::Size() const {
  if (type_ != kArray) return 1;
  const auto* elements = std::get_if<Array>(&value_);
  return elements ? static_cast<int>(elements->size()) : 0;
}

Json& Json::PushBack(const Json& v) {
  auto copy = std::make_unique<Json>(v);  // first: v may be this value or inside it
  if (type_ != kArray || IsNull()) {
    Array elements;
    if (type_ != kArray) elements.push_back(std::make_unique<Json>(std::move(*this)));
    *this = Json(std::move(elements));
  }
  GetArray().push_back(std::move(copy));
  return *this;
}

std::string Json::AsString() const { return GetString(); }

Json& Json::operator[](int index) {
  Array& elements = GetArray();
  if (index < 0 || static_cast<size_t>(index) >= elements.size()) throw std::out_of_range("JSON array index");
  return *elements[static_cast<size_t>(index)];
}

Json& Json::operator[](const char* key) {
  Object& members = GetObject();
  std::string name;
  AppendJsonEscaped(name, key ? key : "");
  auto it = std::lower_bound(members.begin(), members.end(), name,
                             [](const Member& member, const std::string& k) { return JsonKeyLess(member.first, k); });
  if (it == members.end() || it->first != name) it = members.emplace(it, std::move(name), std::make_unique<Json>());
  return *it->second;
}

Json::Object& Json::GetObject() {
  if (auto* members = std::get_if<Object>(&value_)) return *members;
  throw BadConversionException();
}

const Json::Object& Json::GetObject() const {
  if (const auto* members = std::get_if<Object>(&value_)) return *members;
  throw BadConversionException();
}

Json::Array& Json::GetArray() {
  if (auto* elements = std::get_if<Array>(&value_)) return *elements;
  throw BadConversionException();
}

const Json::Array& Json::GetArray() const {
  if (const auto* elements = std::get_if<Array>(&value_)) return *elements;
  throw BadConversionException();
}

const std::string& Json::GetString() const {
  if (const auto* string = std::get_if<String>(&value_)) return string->text;
  throw BadConversionException();
}
