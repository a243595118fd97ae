// Whole files as bytes.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The bytes of a file, or nullopt when it cannot be opened or read.
std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path);

// Writes every byte to a descriptor, through short writes and interruptions.
bool WriteAll(int fd, const void* data, size_t size);

// Replaces a file with bytes: a temporary file of the mode given (less the
// umask; 0666 for a file the user keeps, as a plain creation) and a name of
// its own in the same folder is written, flushed to disk and renamed over
// the file, then the folder is flushed.  Writers never
// share a temporary file, and readers see the old bytes or the new ones.
// False when any step fails (nothing is left behind then).
bool WriteFileBytes(const std::string& path, const void* data, size_t size, mode_t mode = 0600);

// Makes a folder and the folders above it that are missing, each new one of
// mode 0700; false when the path is not a folder afterwards.
bool MakePrivateDirs(const std::string& path);

}  // namespace platform
