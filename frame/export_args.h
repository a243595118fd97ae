// Arguments of the exports: C text (NULL counts as "") and the fields of a
// caller's record.
#pragma once

#include <cstring>
#include <string>

namespace frame {

// The text of a record field, read no further than the field's width (a
// caller-filled field need not hold its NUL).
template <size_t N>
std::string FieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

}  // namespace frame
