// A message function called in the two-call manner, with the codes of the
// RSA exports.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/win32/types.h"

namespace rsa {

// call(NULL, &size) for the size (failure: err::kBufferLength), a buffer (none:
// err::kNoMemory), call(buffer, &size) (failure: callFailure); out holds the
// result's bytes.  0 on success.
int CallTwice(const std::function<BOOL(BYTE*, DWORD*)>& call, int callFailure, std::vector<uint8_t>& out);

}  // namespace rsa
