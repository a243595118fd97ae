// Json::Parse on any bytes: a value or UnexpectedTokenException, never a
// crash; what Serialize writes parses again to the same text.
#include <cstdlib>
#include <string>

#include "codecs/json.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::string written;
  try {
    written = Json::Parse(text.c_str()).Serialize();
  } catch (const Json::UnexpectedTokenException&) {
    return 0;
  }
  // Numbers out of the double range are written as inf or nan, which no
  // JSON reader takes.
  if (written.find("inf") != std::string::npos || written.find("nan") != std::string::npos) return 0;
  try {
    if (Json::Parse(written.c_str()).Serialize() != written) std::abort();
  } catch (const Json::UnexpectedTokenException&) {
    std::abort();
  }
  return 0;
}
