// GenRandom and GenRandomEx: random bytes from the provider as hexadecimal
// or Base64 text.
#include <climits>
#include <vector>

#include "codecs/base64.h"
#include "codecs/hex.h"
#include "frame/export_guard.h"
#include "keysign.h"
#include "platform/cryptoapi/crypt_provider.h"

namespace {

// len random bytes from the default full RSA provider, or nothing with the
// last-error code stored.  Lengths whose hexadecimal text would not fit an
// int are refused.
bool RandomBytes(int len, std::vector<BYTE>& out) {
  if (len < 0 || len > (INT_MAX - 1) / 2) {
    g_lastError = err::kParam;
    return false;
  }
  platform::ScopedCryptProv prov;
  if (!CryptAcquireContextA(prov.put(), nullptr, nullptr, PROV_RSA_FULL, 0)) {
    g_lastError = err::kOpenCsp;
    return false;
  }
  out.assign(static_cast<size_t>(len), 0);
  if (!CryptGenRandom(prov.get(), static_cast<DWORD>(len), out.data())) {
    g_lastError = err::kGenRandom;
    return false;
  }
  return true;
}

}  // namespace

extern "C" KEYSIGN_API void GenRandom(int len, CString& out) {
  frame::GuardedExport([&] {
    std::vector<BYTE> bytes;
    if (!RandomBytes(len, bytes)) return;
    std::vector<char> text(2 * bytes.size() + 1);
    BytesToHex(text.data(), bytes.data(), len);
    out = text.data();
  });
}

extern "C" KEYSIGN_API void GenRandomEx(int len, CString& out) {
  frame::GuardedExport([&] {
    std::vector<BYTE> bytes;
    if (!RandomBytes(len, bytes)) return;
    CBase64Coder coder;
    coder.Encode(bytes.data(), static_cast<DWORD>(bytes.size()));
    out = coder.EncodedText();
  });
}
