// A zero-filled byte buffer of fixed capacity that is filled from the front.
#pragma once

#include <cstring>
#include <vector>

#include "platform/win32/types.h"

class Sm2Buffer {
 public:
  explicit Sm2Buffer(size_t capacity) : bytes_(capacity) {}

  // False (and nothing written) when the bytes do not fit.
  bool Append(const void* data, size_t len) {
    if (len > bytes_.size() - used_) return false;
    if (len) std::memcpy(bytes_.data() + used_, data, len);
    used_ += len;
    return true;
  }

  const BYTE* data() const { return bytes_.data(); }
  size_t size() const { return used_; }

 private:
  std::vector<BYTE> bytes_;
  size_t used_ = 0;
};
