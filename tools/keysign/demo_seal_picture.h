// The seal picture that keysign demo writes onto the demo token: a red ring
// round a red five-pointed star on white, as a 24-bit BMP file.
#pragma once

#include "tools/keysign/cli.h"

namespace cli {

inline constexpr int kDemoSealSide = 120;

// A whole BMP file of kDemoSealSide x kDemoSealSide pixels, rows bottom first.
Bytes DemoSealBmp();

}  // namespace cli
