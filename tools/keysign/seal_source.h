// Where "keysign seal show" and "keysign seal export-bmp" take a stored seal
// container from: a key by device name, a HaiTai key by certificate serial,
// the first present key, or a file.
#pragma once

#include <string>

#include "tools/keysign/cli.h"

namespace cli {

// The stored container of the source the options name (--dev, --cert,
// --present or --in); false with why set (exit code in code: 2 for usage,
// 1 when nothing was read).
bool ReadSealSource(const Options& o, Bytes& seal, std::string& from, std::string& why, int& code);

// The BMP file of the container's first picture by GetBmpFromSealData (its
// result in result, 0 when the file is made).
Bytes SealBmpFile(const Bytes& seal, int& result);

}  // namespace cli
