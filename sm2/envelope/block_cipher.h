// The two-call block cipher of the key libraries (SKF_Encrypt and
// SKF_Decrypt): the length first, then the bytes.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "keys/abi/skf_types.h"

// The length, then the bytes into a zeroed buffer of that length and one
// more byte; out holds exactly the bytes written.  False when either call
// fails.
template <typename Fn>
bool RunBlockCipher(Fn call, HANDLE key, std::span<const uint8_t> in, std::vector<BYTE>& out) {
  BYTE none = 0;
  BYTE* data = in.empty() ? &none : const_cast<BYTE*>(in.data());
  const ULONG length = static_cast<ULONG>(in.size());
  ULONG n = 0;
  if (call(key, data, length, nullptr, &n) != SAR_OK) return false;
  out.assign(static_cast<size_t>(n) + 1, 0);
  if (call(key, data, length, out.data(), &n) != SAR_OK || n >= out.size()) return false;
  out.resize(n);
  return true;
}
