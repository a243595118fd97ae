// A stored seal container's first picture as one BMP file, and the files
// written into the folder "QOVA_BMP_TEMP" beside the host executable.
#pragma once

#include <span>
#include <string>

#include "platform/win32/types.h"

inline constexpr char kSealBmpFolder[] = "QOVA_BMP_TEMP";

// File header, information and bits of the container's first picture, as
// Base64 text; "" when GetBmpFromSealData refuses the data.
std::string SealDataToBmpBase64(std::span<const BYTE> seal);

// Writes the decoded bytes of bmpB64 as <folder>/<baseName>.bmp (the folder
// made when missing; a file there replaced whole or left as it was) and
// gives its path; "" when the executable's path cannot be had, the folder
// cannot be made, the base name (CP936 text) would lead out of the folder,
// or the file is not written whole.
std::string WriteTempSealBmp(const std::string& bmpB64, const std::string& baseName);

inline constexpr DWORD kFileAttributeDirectory = 0x10;
inline constexpr DWORD kFileAttributeNormal = 0x80;

// 1 when path names an entry and attributeMask is 0 or shares a bit with
// its attributes (a folder, or any other entry as a normal file); else 0.
int PathExistsWithAttributes(const char* path, DWORD attributeMask);
