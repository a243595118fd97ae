// The image encoder of a MIME type.
#pragma once

#include <optional>
#include <string_view>

#include "platform/drawing/image_encoders.h"

// The class identifier of the first image encoder whose MIME type equals
// mimeType exactly; nullopt when there is none.
std::optional<platform::drawing::Clsid> GetEncoderClsid(std::u16string_view mimeType);
