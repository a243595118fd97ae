// GenRandom and GenRandomEx: random bytes from the provider as hexadecimal
// or Base64 text.
#include <climits>
#include <vector>

#include "codecs/hex.h"
#include "frame/export_args.h"
#include "frame/export_guard.h"
#include "keysign.h"
#include "platform/cryptoapi/crypt_provider.h"

namespace {

// len random bytes from the default full RSA provider: 0, or err::kParam
// (lengths whose hexadecimal text would not fit an int are refused),
// err::kOpenCsp or err::kGenRandom.
int RandomBytes(int len, std::vector<BYTE>& out) {
  if (len < 0 || len > (INT_MAX - 1) / 2) return err::kParam;
  platform::ScopedCryptProv prov;
  if (!CryptAcquireContextA(prov.put(), nullptr, nullptr, PROV_RSA_FULL, 0)) return err::kOpenCsp;
  out.assign(static_cast<size_t>(len), 0);
  if (!CryptGenRandom(prov.get(), static_cast<DWORD>(len), out.data())) return err::kGenRandom;
  return 0;
}

}  // namespace

extern "C" KEYSIGN_API void GenRandom(int len, CString& out) {
  frame::GuardedExport([&] {
    std::vector<BYTE> bytes;
    if (int code = RandomBytes(len, bytes)) return frame::StoreCode(code);
    std::vector<char> text(2 * bytes.size() + 1);
    BytesToHex(text.data(), bytes.data(), len);
    out = text.data();
  });
}

extern "C" KEYSIGN_API void GenRandomEx(int len, CString& out) {
  frame::GuardedExport([&] {
    std::vector<BYTE> bytes;
    if (int code = RandomBytes(len, bytes)) return frame::StoreCode(code);
    out = frame::ToBase64(bytes);
  });
}
