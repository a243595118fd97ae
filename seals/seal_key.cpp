#include "seals/seal_key.h"

#include <cstdlib>
#include <cstring>

const SealKey kDefaultSealKey = {0x9B, 0xE0, 0xAD, 0x57, 0x3F, 0x91, 0xA4, 0x86,
                                 0x1B, 0xFE, 0x57, 0xE1, 0x06, 0x65, 0xA8, 0x6E};

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<SealKey> SealKeyFromSetting(std::string* problem) {
  const char* text = std::getenv(kSealKeySetting);
  if (!text || !*text) return kDefaultSealKey;
  SealKey key{};
  bool ok = std::strlen(text) == 2 * key.size();
  for (size_t i = 0; ok && i < key.size(); ++i) {
    const int high = HexValue(text[2 * i]);
    const int low = HexValue(text[2 * i + 1]);
    ok = high >= 0 && low >= 0;
    key[i] = static_cast<BYTE>(ok ? high << 4 | low : 0);
  }
  if (ok) return key;
  if (problem) {
    *problem = std::string(kSealKeySetting) + " must be 32 hexadecimal digits (K1 then K2)";
  }
  return std::nullopt;
}
