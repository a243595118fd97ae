#include "rsa/two_call.h"

#include <new>

#include "frame/error_codes.h"

namespace rsa {

int CallTwice(const std::function<BOOL(BYTE*, DWORD*)>& call, int callFailure, std::vector<uint8_t>& out) {
  DWORD size = 0;
  if (!call(nullptr, &size)) return err::kBufferLength;
  try {
    out.assign(size, 0);
  } catch (const std::bad_alloc&) {
    return err::kNoMemory;
  }
  if (!call(out.data(), &size)) return callFailure;
  out.resize(size);
  return 0;
}

}  // namespace rsa
