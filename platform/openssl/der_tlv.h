// The content octets of one DER TLV (tag, definite length, value).
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "platform/win32/types.h"

namespace platform {

// The content of the TLV at the start of der; nullopt when der does not
// start with a whole TLV of definite length.  Bytes after it are ignored.
std::optional<std::span<const BYTE>> DerContent(std::span<const BYTE> der);

}  // namespace platform
