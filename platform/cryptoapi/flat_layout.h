// Self-contained structures in one buffer, the way the CryptoAPI hands out
// decoded data: a fill function places the top structure first and
// everything it points to after it.  Each fill runs twice, once to measure
// and once to write, so it must place the same things in the same order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/win32/types.h"

namespace platform::detail {

class FlatWriter {
 public:
  FlatWriter() = default;  // measures only
  FlatWriter(BYTE* buffer, size_t capacity) : buffer_(buffer), capacity_(capacity) {}

  // Room for n objects of T; nullptr while measuring.
  template <typename T>
  T* Array(size_t n) {
    return static_cast<T*>(Take(n * sizeof(T), alignof(T)));
  }
  template <typename T>
  void Set(T* array, size_t i, const T& value) {
    if (array) array[i] = value;
  }
  // A NUL-terminated copy of a text.
  char* Text(const std::string& text) {
    char* out = Array<char>(text.size() + 1);
    if (out) std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
  }
  // A copy of bytes followed by two zero bytes (a terminator for narrow and
  // wide texts alike, not counted).
  BYTE* Bytes(const std::vector<BYTE>& bytes) {
    BYTE* out = Array<BYTE>(bytes.size() + 2);
    if (out) {
      if (!bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());
      out[bytes.size()] = out[bytes.size() + 1] = 0;
    }
    return out;
  }
  size_t size() const { return used_; }

 private:
  void* Take(size_t n, size_t align) {
    const size_t offset = (used_ + align - 1) / align * align;
    used_ = offset + n;
    if (!buffer_ || used_ > capacity_) return nullptr;
    return buffer_ + offset;
  }

  BYTE* buffer_ = nullptr;
  size_t capacity_ = 0;
  size_t used_ = 0;
};

// The two-call output of the CryptoAPI: with no buffer, *cb receives the
// size; with a buffer too small (or not aligned for pointers), *cb receives
// the size and the call fails; otherwise the structure is written.
template <typename Fill>
BOOL FlatOutput(const Fill& fill, void* out, DWORD* cb) {
  if (!cb) return FALSE;
  FlatWriter measure;
  fill(measure);
  if (measure.size() > UINT32_MAX) return FALSE;
  const DWORD need = static_cast<DWORD>(measure.size());
  const bool aligned = reinterpret_cast<uintptr_t>(out) % alignof(void*) == 0;
  if (!out || *cb < need || !aligned) {
    *cb = need;
    return out ? FALSE : TRUE;
  }
  FlatWriter writer(static_cast<BYTE*>(out), *cb);
  fill(writer);
  *cb = need;
  return TRUE;
}

// A structure laid out in a buffer of its own.
using FlatBuffer = std::unique_ptr<std::max_align_t[]>;

template <typename Fill>
FlatBuffer FlatBuild(const Fill& fill) {
  FlatWriter measure;
  fill(measure);
  const size_t units = (measure.size() + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
  FlatBuffer buffer(new std::max_align_t[units ? units : 1]);
  FlatWriter writer(reinterpret_cast<BYTE*>(buffer.get()), units * sizeof(std::max_align_t));
  fill(writer);
  return buffer;
}

}  // namespace platform::detail
