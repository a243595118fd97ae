#include "platform/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <utility>

#include "platform/file_bytes.h"

namespace platform {

// One per lock file (by device and inode) in this process.
struct FileLock::Slot {
  std::recursive_mutex owner;  // the thread that holds the lock
  int fd = -1;
  unsigned depth = 0;
};

namespace {

using FileId = std::pair<dev_t, ino_t>;

struct SlotTable {
  std::mutex mutex;
  std::map<FileId, FileLock::Slot*> slots;
};

// Never destroyed, so that a lock taken while the process exits still works.
SlotTable& Slots() {
  static SlotTable* const table = new SlotTable;
  return *table;
}

int OpenLockFile(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0 && !MakePrivateDirs(path.substr(0, slash))) return -1;
  return open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
}

}  // namespace

FileLock::FileLock(const std::string& path) {
  const int fd = OpenLockFile(path);
  struct stat st {};
  if (fd < 0) return;
  if (fstat(fd, &st) != 0) {
    close(fd);
    return;
  }
  Slot* slot = nullptr;
  {
    SlotTable& table = Slots();
    std::lock_guard guard(table.mutex);
    Slot*& entry = table.slots[{st.st_dev, st.st_ino}];
    if (!entry) entry = new Slot;
    slot = entry;
  }
  slot->owner.lock();
  if (slot->depth > 0) {
    close(fd);  // this thread holds it already, through the first descriptor
  } else {
    int rc;
    while ((rc = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
    }
    if (rc != 0) {
      close(fd);
      slot->owner.unlock();
      return;
    }
    slot->fd = fd;
  }
  ++slot->depth;
  slot_ = slot;
}

FileLock::~FileLock() {
  if (!slot_) return;
  if (--slot_->depth == 0) {
    close(slot_->fd);  // closing the descriptor lets the lock go
    slot_->fd = -1;
  }
  slot_->owner.unlock();
}

}  // namespace platform
