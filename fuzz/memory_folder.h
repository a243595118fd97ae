// A folder of the process in memory (/dev/shm, else $TMPDIR or /tmp), made
// at the first use and removed at exit; it is also $KEYSIGN_HOME, so the
// readers of per-user state files find theirs there.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/os/file_bytes.h"

inline const std::string& MemoryFolder() {
  static const std::string folder = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(access("/dev/shm", W_OK) == 0 ? "/dev/shm" : tmp && *tmp ? tmp : "/tmp") +
                          "/keysign-fuzz-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    setenv("KEYSIGN_HOME", pattern.c_str(), 1);
    static const std::string removed = pattern;
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(removed, ec);
    });
    return pattern;
  }();
  return folder;
}

// A file of the folder (and the folders above it) holding the bytes.
inline std::string PutMemoryFile(const std::string& name, const void* data, size_t size) {
  const std::string path = MemoryFolder() + "/" + name;
  if (!platform::MakePrivateDirs(path.substr(0, path.rfind('/'))) || !platform::WriteFileBytes(path, data, size)) {
    std::abort();
  }
  return path;
}

// The bytes of a file; none when it cannot be read.
inline std::vector<uint8_t> FileBytesOrNone(const std::string& path) {
  return platform::ReadFileBytes(path).value_or(std::vector<uint8_t>{});
}
