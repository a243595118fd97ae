/*
 * Reads whole files and replaces them through a temporary file. The two replacing functions differ
 * in how they name and create that file, then share FinishReplacement, which owns the descriptor
 * from there on. MakePrivateDirs builds a folder path from the top down.
 */
#include "platform/file_bytes.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace platform {
namespace {

// Writes the bytes to fd, the new temporary file, syncs and closes it and
// renames it over path; on any failure the temporary file is removed.
bool FinishReplacement(int fd, const std::string& temp, const std::string& path, const void* data, size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  size_t done = 0;
  while (done < size) {
    // A write may take just part of the bytes, so the loop goes on from done; an interrupted one
    // is simply repeated.
    const ssize_t n = write(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  // The data must be on disk before the rename, or a crash could leave the name on an incomplete
  // file.
  const bool ok = done == size && fsync(fd) == 0;
  // close comes first in the condition so that the descriptor is released on failure too; rename
  // is reached when all before it succeeded.
  if (close(fd) != 0 || !ok || std::rename(temp.c_str(), path.c_str()) != 0) {
    unlink(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadFileBytes(const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return std::nullopt;
  std::vector<uint8_t> out;
  uint8_t chunk[8192];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.insert(out.end(), chunk, chunk + n);
  // fread returns 0 at the end and on an error alike, so the stream is asked before it is closed.
  const bool ok = !std::ferror(f);
  std::fclose(f);
  if (!ok) return std::nullopt;
  return out;
}

bool WriteFileBytes(const std::string& path, const void* data, size_t size) {
  const std::string temp = path + ".tmp";
  const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  return FinishReplacement(fd, temp, path, data, size);
}

bool ReplaceFileBytes(const std::string& path, const void* data, size_t size) {
  const size_t slash = path.rfind('/');
  // Staying in the target's folder keeps the rename within one file system: "/a/b.png" gives
  // "/a/", a bare name gives the current folder.
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string temp;
  int fd = -1;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    unsigned char random[6];
    if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return false;
    char name[32];
    std::snprintf(name, sizeof name, ".%02x%02x%02x%02x%02x%02x.tmp", random[0], random[1], random[2], random[3],
                  random[4], random[5]);
    temp = folder + name;
    fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // A name already taken leads to another draw, up to eight; other errors would not go away with
    // a new name.
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  return FinishReplacement(fd, temp, path, data, size);
}

bool MakePrivateDirs(const std::string& path) {
  struct stat st {};
  // The search starts at 1 to pass over a leading slash: "/a/b" makes "/a", then "/a/b".
  for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
    const std::string part = path.substr(0, slash);
    if (!part.empty() && mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  // EEXIST above may also mean a plain file of that name, so the result rests on this check.
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace platform
