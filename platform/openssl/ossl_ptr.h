// Owning pointers for libcrypto objects: OsslPtr<T, T_free>.  Header-only,
// so the device libraries and tests can use it too.
#pragma once

#include <memory>

namespace platform {

template <typename T, void (*Free)(T*)>
struct OsslFree {
  void operator()(T* p) const { Free(p); }
};
template <typename T, void (*Free)(T*)>
using OsslPtr = std::unique_ptr<T, OsslFree<T, Free>>;

}  // namespace platform
