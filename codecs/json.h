// Json: the JSON value of the system (number, string, boolean, null,
// object, array) with its parser and writer.  Texts are the library's ANSI
// (GBK) bytes; nothing converts characters.
//
// Strings keep the text the parser read, escapes as written, and are written
// back as they stand.  Text set from C++ (constructors, operator=) is plain
// text: the writer adds the escapes it needs.  Object members are kept and
// written in byte order of their keys; a repeated key keeps its first value.
#pragma once

#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

class Json {
 public:
  enum Kind { kNumber = 0, kString = 1, kBoolean = 2, kNull = 3, kObject = 4, kArray = 5 };

  // An ordered map in one block: members sorted by key, one per key.  Keys
  // are stored in their JSON (escaped) form, compared as unsigned bytes.
  using Member = std::pair<std::string, std::unique_ptr<Json>>;
  using Object = std::vector<Member>;
  using Array = std::vector<std::unique_ptr<Json>>;

  class UnexpectedTokenException : public std::exception {
   public:
    UnexpectedTokenException(char token, int pos);
    const char* what() const noexcept override { return message.c_str(); }
    char token;  // the byte at which parsing stopped, 0 at the end of the text
    int pos;     // its index in the text
    std::string message;
  };

  class BadConversionException : public std::exception {
   public:
    const char* what() const noexcept override { return "a bad conversion"; }
  };

  Json() = default;  // null
  Json(double number);
  Json(bool boolean);
  Json(const std::string& text);
  Json(const char* text);  // a string (NULL: empty), never a boolean
  explicit Json(Object members);  // sorted, one per key
  explicit Json(Array elements);
  Json(const Json& other);  // deep copy
  Json(Json&& other) noexcept;  // takes the value; other keeps its kind with no value
  virtual ~Json() = default;

  Json& operator=(const Json& other);
  Json& operator=(Json&& other) noexcept;
  Json& operator=(const char* text);

  // Parses the whole text (NULL: empty); throws UnexpectedTokenException.
  static Json Parse(const char* text);
  std::string Serialize() const;

  int Type() const { return type_; }
  bool IsArray() const { return type_ == kArray; }
  bool IsNull() const { return std::holds_alternative<std::monostate>(value_); }
  // Elements of an array, 1 for every other kind.
  int Size() const;
  void Clear();

  // Appends a copy of v to an array; any other value first becomes an array
  // holding it.
  Json& PushBack(const Json& v);

  std::string AsString() const;
  Json& operator[](int index);          // element of an array
  Json& operator[](const char* key);    // member of an object, added as null when missing

  // Typed access: throws BadConversionException for another kind.
  Object& GetObject();
  const Object& GetObject() const;
  Array& GetArray();
  const Array& GetArray() const;
  const std::string& GetString() const;

 private:
  friend class JsonParser;

  struct String {
    std::string text;
    bool escaped;  // text holds its JSON escapes (read by the parser)
  };

  static Json ParsedString(std::string text);
  void SerializeTo(std::string& out) const;

  int type_ = kNull;
  std::variant<std::monostate, double, String, bool, Object, Array> value_;
};
