// Cryptographic provider contexts of the software CryptoAPI.
//
// A context names a provider and, unless it is a verify context, one of its
// key containers (platform/key_containers.h).  Names passed to the A
// functions are ANSI (GBK) text.  A NULL provider name means the default
// provider of the type (kDefaultRsaProvider); a NULL or empty container
// name the user's default container (the login name), which always opens.
// Failures leave their reason in platform::GetLastError (NTE_BAD_KEYSET for
// a named container that does not exist, NTE_EXISTS when CRYPT_NEWKEYSET
// finds one).
#pragma once

#include <string>

#include "platform/cryptoapi/crypt_cert.h"
#include "platform/cryptoapi/key_containers.h"
#include "platform/openssl/ossl_ptr.h"
#include "platform/win32/types.h"

typedef ULONG_PTR HCRYPTPROV;

inline constexpr DWORD PROV_RSA_FULL = 1;

inline constexpr DWORD CRYPT_NEWKEYSET = 0x00000008;
inline constexpr DWORD CRYPT_DELETEKEYSET = 0x00000010;
inline constexpr DWORD CRYPT_MACHINE_KEYSET = 0x00000020;
inline constexpr DWORD CRYPT_SILENT = 0x00000040;
inline constexpr DWORD CRYPT_VERIFYCONTEXT = 0xF0000000;

BOOL CryptAcquireContextA(HCRYPTPROV* prov, const char* container, const char* provider, DWORD provType,
                          DWORD flags);
BOOL CryptReleaseContext(HCRYPTPROV prov, DWORD flags);
BOOL CryptGenRandom(HCRYPTPROV prov, DWORD len, BYTE* buffer);

// The provider context of a certificate's private key, from its key
// provider information property: *keySpec receives the key spec and
// *callerFree TRUE (release the context with CryptReleaseContext).  Fails
// with CRYPT_E_NO_KEY_PROPERTY without the property, NTE_BAD_KEYSET when the
// container is missing, NTE_NO_KEY when it holds no key of that spec and
// NTE_BAD_PUBLIC_KEY when its key is not the certificate's.  dwFlags and
// reserved are not used.
BOOL CryptAcquireCertificatePrivateKey(PCCERT_CONTEXT cert, DWORD dwFlags, void* reserved, HCRYPTPROV* prov,
                                       DWORD* keySpec, BOOL* callerFree);

namespace platform {

inline constexpr char kDefaultRsaProvider[] = "Microsoft Strong Cryptographic Provider";

// The key pair of a context's container for a key spec (AT_KEYEXCHANGE or
// AT_SIGNATURE); null, with NTE_NO_KEY, when there is none (a verify
// context has none), or with E_INVALIDARG for a bad handle.
PkeyPtr ProviderPrivateKey(HCRYPTPROV prov, DWORD keySpec);

// Provider and container names (UTF-8) of a context; "" for a bad handle.
std::string ProviderName(HCRYPTPROV prov);
std::string ProviderContainerName(HCRYPTPROV prov);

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
