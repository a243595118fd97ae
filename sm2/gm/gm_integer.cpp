#include "sm2/gm/gm_integer.h"

#include <cstring>

namespace gm {

namespace {
constexpr size_t kValueSize = kSm2ValueSize;
}  // namespace

std::vector<BYTE> IntegerContentOf(const BYTE value[kSm2ValueSize]) {
  size_t first = 0;
  while (first + 1 < kValueSize && value[first] == 0) ++first;
  std::vector<BYTE> content;
  content.reserve(kValueSize + 1);
  if (value[first] & 0x80) content.push_back(0);
  content.insert(content.end(), value + first, value + kValueSize);
  return content;
}

bool ValueOfIntegerContent(const BYTE* content, size_t n, BYTE value[kSm2ValueSize], size_t maxOctets) {
  if (!content || n == 0 || n > maxOctets) return false;
  const bool negative = (content[0] & 0x80) != 0;
  if (negative) {
    // 0xFF octets that only repeat the sign.
    while (n > 1 && content[0] == 0xFF && (content[1] & 0x80)) {
      ++content;
      --n;
    }
  } else {
    while (n > 0 && content[0] == 0) {
      ++content;
      --n;
    }
  }
  if (n > kValueSize) return false;
  std::memset(value, negative ? 0xFF : 0x00, kValueSize - n);
  if (n) std::memcpy(value + (kValueSize - n), content, n);
  return true;
}

}  // namespace gm
