// Owning handles over the HaiTai device library: a connection to a reader's
// key and a transaction on it, and the reader list.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "keys/hs_library.h"

namespace hs {

// A connection, disconnected when it goes.
class Connection {
 public:
  Connection() = default;
  // Connects to the key in reader; empty when that fails.
  explicit Connection(const char* reader) {
    if (ConnectDev(reader, &device_) != kOk) device_ = nullptr;
  }
  ~Connection() { reset(); }
  Connection(Connection&& other) noexcept : device_(std::exchange(other.device_, nullptr)) {}
  Connection& operator=(Connection&& other) noexcept {
    if (this != &other) {
      reset();
      device_ = std::exchange(other.device_, nullptr);
    }
    return *this;
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  void reset() {
    if (device_) DisconnectDev(device_);
    device_ = nullptr;
  }
  HSDEVICE get() const { return device_; }
  explicit operator bool() const { return device_ != nullptr; }

 private:
  HSDEVICE device_ = nullptr;
};

// A transaction on a connected device, ended when it goes.  Declared after
// its connection, so that it ends before the disconnection.
class Transaction {
 public:
  explicit Transaction(const Connection& device)
      : device_(device.get()), begun_(device_ && BeginTransaction(device_) == kOk) {}
  ~Transaction() {
    if (begun_) EndTransaction(device_);
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  bool begun() const { return begun_; }

 private:
  HSDEVICE device_;
  bool begun_;
};

// The reader names (HSListReaders for the length, then into a buffer of
// that length), in order; false when either call fails or the length is
// not positive.
bool ReaderNames(std::vector<std::string>& readers);

// The container names of a connected key, listed in one call into
// listBytes zeroed bytes; false when the call fails.
inline constexpr size_t kContainerListBytes = 128;
bool ContainerNames(const Connection& device, std::vector<std::string>& names,
                    size_t listBytes = kContainerListBytes);

}  // namespace hs
