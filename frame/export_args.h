// Arguments and results of the exports: C text in (NULL counts as ""), the
// fields of a caller's record, bytes, Base64 both ways with the one coder,
// and the failure result.
#pragma once

#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "platform/win32/types.h"

namespace frame {

inline std::string Text(const char* text) { return text ? text : ""; }
inline bool TextEmpty(const char* text) { return !text || !*text; }
// The bytes of a text without its terminator, for the workers that take a
// pointer and a length.
inline const BYTE* TextBytes(const char* text) { return reinterpret_cast<const BYTE*>(text ? text : ""); }
inline ULONG TextLength(const char* text) { return text ? static_cast<ULONG>(std::strlen(text)) : 0; }

inline std::span<const uint8_t> BytesOf(const std::string& text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}
// The data of a buffer, never NULL (the workers take NULL as no data).
inline const BYTE* DataOf(const std::vector<uint8_t>& bytes) { return bytes.empty() ? TextBytes("") : bytes.data(); }

// The text of a record field, read no further than the field's width (a
// caller-filled field need not hold its NUL).
template <size_t N>
std::string FieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// Base64 text of bytes, and the bytes of a Base64 text (the decoder never
// fails: it reads what it can).
std::string ToBase64(const void* data, size_t length);
inline std::string ToBase64(std::span<const uint8_t> bytes) { return ToBase64(bytes.data(), bytes.size()); }
std::vector<uint8_t> FromBase64(std::span<const uint8_t> text);
inline std::vector<uint8_t> FromBase64(const char* text) { return FromBase64(BytesOf(Text(text))); }

// Stores a worker's failure code as the last-error code; err::kNoCode
// stores nothing.
void StoreCode(int code);
// StoreCode, then -1: the failure result of most exports.
int FailWith(int code);

// A code that a worker leaves for its export while it goes on (a store
// that does not open, a certificate that does not decode): the last one
// left counts, and the export stores it whether the call then succeeds or
// fails.
class LeftCode {
 public:
  void Leave(int code) { code_ = code; }
  int code() const { return code_; }
  // Stores the code left, when there is one.
  void Store() const {
    if (code_ != 0) StoreCode(code_);
  }

 private:
  int code_ = 0;
};

}  // namespace frame
