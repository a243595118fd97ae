// Cryptographic provider contexts of the software CryptoAPI.
#pragma once

#include "platform/types.h"

typedef ULONG_PTR HCRYPTPROV;

inline constexpr DWORD PROV_RSA_FULL = 1;

BOOL CryptAcquireContextA(HCRYPTPROV* prov, const char* container, const char* provider, DWORD provType,
                          DWORD flags);
BOOL CryptReleaseContext(HCRYPTPROV prov, DWORD flags);
BOOL CryptGenRandom(HCRYPTPROV prov, DWORD len, BYTE* buffer);

namespace platform {

// Owns a provider context for the length of a scope.
class ScopedCryptProv {
 public:
  ScopedCryptProv() = default;
  ~ScopedCryptProv() {
    if (prov_) CryptReleaseContext(prov_, 0);
  }
  ScopedCryptProv(const ScopedCryptProv&) = delete;
  ScopedCryptProv& operator=(const ScopedCryptProv&) = delete;
  HCRYPTPROV get() const { return prov_; }
  HCRYPTPROV* put() { return &prov_; }

 private:
  HCRYPTPROV prov_ = 0;
};

}  // namespace platform

namespace platform::testing {

enum class ProviderFault { None, AcquireFails, GenRandomFails };

// Makes the provider fail from now on (None restores it).
void SetProviderFault(ProviderFault fault);

}  // namespace platform::testing
