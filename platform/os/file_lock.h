// A lock that processes share through a lock file: flock on the file (made
// when missing, mode 0600, its folders 0700).  Held from construction to
// destruction.  Within one process the same lock file may be locked again
// further down the same thread (it stays held until the outermost lock
// goes); other threads of the process wait as other processes do.
#pragma once

#include <string>

namespace platform {

class FileLock {
 public:
  // Blocks until the lock is held, or until it is clear that it cannot be.
  explicit FileLock(const std::string& path);
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // False when the lock file could not be made or locked.
  bool held() const { return slot_ != nullptr; }

  struct Slot;

 private:
  Slot* slot_ = nullptr;
};

}  // namespace platform
