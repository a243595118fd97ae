// The font names of the system's drawings.
#pragma once

namespace platform::drawing {

// The Song typeface the system names; fontconfig maps it to kSongSubstitute.
inline constexpr char kSongFamily[] = "\xE5\xAE\x8B\xE4\xBD\x93";  // 宋体 in UTF-8
inline constexpr char kSongSubstitute[] = "Noto Serif CJK SC";

}  // namespace platform::drawing
