// Json::Serialize: the text of a value on one line.
#include <charconv>
#include <type_traits>

#include "codecs/json.h"
#include "codecs/json_text.h"

namespace {

// As "%g" writes it (six significant digits), whatever the process locale.
void AppendNumber(std::string& out, double number) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, number, std::chars_format::general, 6);
  out.append(text, result.ptr);
}

}  // namespace

std::string Json::Serialize() const {
  std::string out;
  SerializeTo(out);
  return out;
}

void Json::SerializeTo(std::string& out) const {
  std::visit(
      [&out](const auto& value) {
        using T = std::decay_t<decltype(value)>;
        if constexpr (std::is_same_v<T, double>) {
          AppendNumber(out, value);
        } else if constexpr (std::is_same_v<T, String>) {
          out += '"';
          if (value.escaped) {
            out += value.text;
          } else {
            AppendJsonEscaped(out, value.text);
          }
          out += '"';
        } else if constexpr (std::is_same_v<T, bool>) {
          out += value ? "true" : "false";
        } else if constexpr (std::is_same_v<T, Object>) {
          out += "{ ";
          const char* separator = "";
          for (const auto& [key, member] : value) {
            out += separator;
            out += '"';
            out += key;
            out += "\": ";
            member->SerializeTo(out);
            separator = ", ";
          }
          out += " }";
        } else if constexpr (std::is_same_v<T, Array>) {
          out += "[ ";
          const char* separator = "";
          for (const auto& element : value) {
            out += separator;
            element->SerializeTo(out);
            separator = ", ";
          }
          out += " ]";
        } else {
          out += "null";
        }
      },
      value_);
}
