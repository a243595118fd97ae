#include "platform/os/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <type_traits>

#include "platform/os/file_bytes.h"

namespace platform {

// One lock file (by device and inode) that threads of this process hold or
// wait for.
struct FileLock::Slot {
  dev_t dev = 0;
  ino_t ino = 0;
  unsigned users = 0;          // threads holding or waiting, under the table's mutex
  std::recursive_mutex owner;  // the thread that holds the lock
  int fd = -1;                 // the descriptor that holds the flock
  unsigned depth = 0;          // how often the owner holds it
};

namespace {

// The slots have no destructor and take no memory of their own, so that a
// lock taken while the process exits works and an unloaded library leaves
// nothing behind.  A process uses a lock file or two at a time.
struct SlotTable {
  std::mutex mutex;
  FileLock::Slot slots[16];
};
static_assert(std::is_trivially_destructible_v<SlotTable>);
SlotTable g_table;

// The slot of the file, taken for one more user; nullptr when all are busy.
FileLock::Slot* Enter(const struct stat& st) {
  std::lock_guard guard(g_table.mutex);
  FileLock::Slot* free = nullptr;
  for (FileLock::Slot& slot : g_table.slots) {
    if (slot.users > 0 && slot.dev == st.st_dev && slot.ino == st.st_ino) {
      ++slot.users;
      return &slot;
    }
    if (slot.users == 0 && !free) free = &slot;
  }
  if (free) {
    free->dev = st.st_dev;
    free->ino = st.st_ino;
    free->users = 1;
  }
  return free;
}

void Leave(FileLock::Slot* slot) {
  std::lock_guard guard(g_table.mutex);
  --slot->users;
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
  Slot* slot = fd >= 0 && fstat(fd, &st) == 0 ? Enter(st) : nullptr;
  if (!slot) {
    if (fd >= 0) close(fd);
    return;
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
      Leave(slot);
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
  Leave(slot_);
}

}  // namespace platform
