// CryptDecodeObjectEx in its two calls (size, then a buffer of that size),
// with the step that failed.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/cryptoapi/crypt_decode.h"

enum class DecodeStatus { kOk, kSizeFailed, kNoMemory, kDecodeFailed };

template <typename T>
struct Decoded {
  std::unique_ptr<std::max_align_t[]> buffer;
  DecodeStatus status = DecodeStatus::kSizeFailed;
  const T* get() const { return reinterpret_cast<const T*>(buffer.get()); }
  explicit operator bool() const { return status == DecodeStatus::kOk; }
};

// Decodes X.509 / PKCS #7 encoded bytes as structType with the no-copy flag.
DecodeStatus DecodeObjectInto(LPCSTR structType, const BYTE* data, DWORD len,
                              std::unique_ptr<std::max_align_t[]>& out);

template <typename T>
Decoded<T> DecodeObject(LPCSTR structType, const BYTE* data, DWORD len) {
  Decoded<T> d;
  d.status = DecodeObjectInto(structType, data, len, d.buffer);
  return d;
}
