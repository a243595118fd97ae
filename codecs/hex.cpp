#include "codecs/hex.h"

#include <cstring>
#include <memory>
#include <new>

int BytesToHex(char* out, const BYTE* in, int len) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  if (!out) return 0;
  if (len <= 0 || !in) {
    *out = '\0';
    return 0;
  }
  // A copy first, so that out may be the same buffer as in.
  std::unique_ptr<BYTE[]> scratch(new (std::nothrow) BYTE[static_cast<size_t>(len) + 2]);
  if (!scratch) {
    *out = '\0';
    return 0;
  }
  std::memcpy(scratch.get(), in, static_cast<size_t>(len));
  for (int i = 0; i < len; ++i) {
    out[2 * i] = kDigits[scratch[i] >> 4];
    out[2 * i + 1] = kDigits[scratch[i] & 15];
  }
  out[2 * static_cast<size_t>(len)] = '\0';
  return 2 * len;
}

int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
