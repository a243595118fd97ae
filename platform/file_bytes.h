// Whole files as bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The bytes of a file, or nullopt when it cannot be opened or read.
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path);

// Replaces a file with bytes, through a temporary file (mode 0600) that is
// flushed to disk and renamed over it; false when any step fails.
bool WriteFileBytes(const std::string& path, const void* data, size_t size);

// Replaces a file that the user keeps (a picture, a document) with bytes,
// through a temporary file of a unique short name beside it, renamed over
// it; the file gets the mode a plain creation gives (0666 less the umask).
// False, with the old file as it was and nothing left behind, when any step
// fails.
bool ReplaceFileBytes(const std::string& path, const void* data, size_t size);

// Makes a folder and the folders above it that are missing, each new one of
// mode 0700; false when the path is not a folder afterwards.
bool MakePrivateDirs(const std::string& path);

}  // namespace platform
