#include "frame/file_inputs.h"

#include "frame/error_codes.h"
#include "frame/export_args.h"
#include "frame/file_forms.h"

int ReadInputFile(const char* path, bool refuseEmpty, std::vector<uint8_t>& bytes) {
  if (int code = frame::ReadWholeFile(path ? path : "", bytes); code != 0) return code;
  return refuseEmpty && bytes.empty() ? err::kEmptyFile : 0;
}

int ExactlyOneOf(const char* text, const char* file) {
  return frame::TextEmpty(text) == frame::TextEmpty(file) ? err::kParam : 0;
}

int TextOrFile(const char* text, const char* file, bool refuseEmpty, std::string& out) {
  if (!frame::TextEmpty(text)) {
    out = text;
    return 0;
  }
  std::vector<uint8_t> bytes;
  if (int code = ReadInputFile(file, refuseEmpty, bytes); code != 0) return code;
  out.assign(bytes.begin(), bytes.end());
  return 0;
}
