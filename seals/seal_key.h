// The seal key: the 16-byte two-key triple DES key (K1 then K2) of every
// stored seal container.  It comes from the setting KEYSIGN_SEAL_KEY, 32
// hexadecimal digits, and is the built-in key while the setting is unset or
// empty.  Containers of other writers open only under the same key.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "platform/win32/types.h"

using SealKey = std::array<BYTE, 16>;

inline constexpr char kSealKeySetting[] = "KEYSIGN_SEAL_KEY";

// The built-in key.
extern const SealKey kDefaultSealKey;

// The key of the setting, read at each call.  nullopt when the setting holds
// anything but 32 hexadecimal digits (the built-in key never stands in for
// it); *problem, when given, then says what is wrong.
std::optional<SealKey> SealKeyFromSetting(std::string* problem = nullptr);
