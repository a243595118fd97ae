#include "seals/seal_key.h"

#include <cstdlib>
#include <cstring>

#include "codecs/hex.h"

const SealKey kDefaultSealKey = {0x9B, 0xE0, 0xAD, 0x57, 0x3F, 0x91, 0xA4, 0x86,
                                 0x1B, 0xFE, 0x57, 0xE1, 0x06, 0x65, 0xA8, 0x6E};

std::optional<SealKey> SealKeyFromSetting(std::string* problem) {
  const char* text = std::getenv(kSealKeySetting);
  if (!text || !*text) return kDefaultSealKey;
  SealKey key{};
  bool ok = std::strlen(text) == 2 * key.size();
  for (size_t i = 0; ok && i < key.size(); ++i) {
    const int high = HexDigitValue(text[2 * i]);
    const int low = HexDigitValue(text[2 * i + 1]);
    ok = high >= 0 && low >= 0;
    key[i] = static_cast<BYTE>(ok ? high << 4 | low : 0);
  }
  if (ok) return key;
  if (problem) {
    *problem = std::string(kSealKeySetting) + " must be 32 hexadecimal digits (K1 then K2)";
  }
  return std::nullopt;
}
