#include "platform/drawing/image_encoders.h"

#include "platform/drawing/png_encoder.h"
#include "platform/os/file_bytes.h"

namespace platform::drawing {
namespace {

// The class identifier the system's PNG encoder is known by.
constexpr Clsid kPngEncoder{0x557CF406, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};

// A picture is the user's file: the mode of a plain creation.
constexpr mode_t kUserFileMode = 0666;

constexpr ImageEncoder kEncoders[] = {{kPngEncoder, u"image/png", EncodePng}};

}  // namespace

std::span<const ImageEncoder> ImageEncoders() { return kEncoders; }

SaveResult SaveImage(const Canvas& canvas, const std::string& path, const Clsid& clsid) {
  for (const ImageEncoder& encoder : kEncoders) {
    if (!(encoder.clsid == clsid)) continue;
    const auto bytes = encoder.encode(canvas);
    if (!bytes) return SaveResult::kNotEncoded;
    return WriteFileBytes(path, bytes->data(), bytes->size(), kUserFileMode) ? SaveResult::kSaved
                                                                             : SaveResult::kNotWritten;
  }
  return SaveResult::kNoSuchEncoder;
}

}  // namespace platform::drawing
