// DESCbcEncrypt and DESCbcDecrypt: single DES in CBC mode with a zero IV,
// computed by the HaiTai device library without a device.
#include <algorithm>
#include <string>
#include <vector>

#include "frame/error_codes.h"
#include "frame/export_args.h"
#include "frame/export_guard.h"
#include "keys/hs_library.h"
#include "keysign.h"

namespace {

constexpr size_t kDesKeyBytes = 8;

// The output of one DES-CBC run: 0, or err::kParam for a key shorter than
// 8 bytes, err::kBufferLength when the output length cannot be had,
// err::kEncrypt when the library refuses (both modes).
int DesCbc(const char* keyB64, const char* dataB64, int mode, std::vector<BYTE>& output) {
  // The first 8 bytes are the key.
  const std::vector<uint8_t> key = frame::FromBase64(keyB64);
  if (key.size() < kDesKeyBytes) return err::kParam;
  const std::vector<uint8_t> data = frame::FromBase64(dataB64);
  const BYTE iv[kDesKeyBytes] = {};
  const int length = static_cast<int>(data.size());
  int needed = 0;
  if (hs::DESCbc(key.data(), kDesKeyBytes, iv, mode, frame::DataOf(data), length, nullptr, &needed) != hs::kOk ||
      needed < 0) {
    return err::kBufferLength;
  }
  // Never a null buffer: that asks for the length again.
  output.assign(std::max(needed, 1), 0);
  int written = needed;
  if (hs::DESCbc(key.data(), kDesKeyBytes, iv, mode, frame::DataOf(data), length, output.data(), &written) !=
          hs::kOk ||
      written < 0 || written > needed) {
    return err::kEncrypt;
  }
  output.resize(static_cast<size_t>(written));
  return 0;
}

void DesCbcExport(const char* keyB64, const char* dataB64, int mode, CString& out) {
  frame::GuardedExport([&] {
    std::vector<BYTE> output;
    if (int code = DesCbc(keyB64, dataB64, mode, output)) return frame::StoreCode(code);
    out = frame::ToBase64(output.data(), output.size());
  });
}

}  // namespace

extern "C" KEYSIGN_API void DESCbcEncrypt(const char* keyB64, const char* dataB64, CString& out) {
  DesCbcExport(keyB64, dataB64, hs::kDesEncrypt, out);
}

extern "C" KEYSIGN_API void DESCbcDecrypt(const char* keyB64, const char* dataB64, CString& out) {
  DesCbcExport(keyB64, dataB64, hs::kDesDecrypt, out);
}
