// Hash objects and public keys of the software CryptoAPI, for raw PKCS #1
// v1.5 signatures in the platform's byte order (least significant byte
// first).
#pragma once

#include "platform/cryptoapi/crypt_provider.h"
#include "platform/cryptoapi/crypt_types.h"

typedef unsigned int ALG_ID;
typedef ULONG_PTR HCRYPTHASH;
typedef ULONG_PTR HCRYPTKEY;

inline constexpr ALG_ID CALG_MD2 = 0x8001;
inline constexpr ALG_ID CALG_MD5 = 0x8003;
inline constexpr ALG_ID CALG_SHA1 = 0x8004;


// A hash object of MD2, MD5 or SHA-1 on a provider; hKey must be 0.
BOOL CryptCreateHash(HCRYPTPROV hProv, ALG_ID algid, HCRYPTKEY hKey, DWORD dwFlags, HCRYPTHASH* phHash);
BOOL CryptHashData(HCRYPTHASH hHash, const BYTE* pbData, DWORD dwDataLen, DWORD dwFlags);
// Signs the hash with the provider's key of that key spec (two-call
// manner); the hash takes no more data afterwards.
BOOL CryptSignHashA(HCRYPTHASH hHash, DWORD dwKeySpec, const char* szDescription, DWORD dwFlags, BYTE* pbSignature,
                    DWORD* pdwSigLen);
BOOL CryptVerifySignatureA(HCRYPTHASH hHash, const BYTE* pbSignature, DWORD dwSigLen, HCRYPTKEY hPubKey,
                           const char* szDescription, DWORD dwFlags);
BOOL CryptDestroyHash(HCRYPTHASH hHash);

// A key object of an RSA public key.
BOOL CryptImportPublicKeyInfo(HCRYPTPROV hProv, DWORD dwCertEncodingType, const CERT_PUBLIC_KEY_INFO* pInfo,
                              HCRYPTKEY* phKey);
BOOL CryptDestroyKey(HCRYPTKEY hKey);

namespace platform {

// Owns a hash or key handle for the length of a scope.
template <BOOL (*Destroy)(ULONG_PTR)>
class ScopedCryptHandle {
 public:
  ScopedCryptHandle() = default;
  ~ScopedCryptHandle() {
    if (h_) Destroy(h_);
  }
  ScopedCryptHandle(const ScopedCryptHandle&) = delete;
  ScopedCryptHandle& operator=(const ScopedCryptHandle&) = delete;
  ULONG_PTR get() const { return h_; }
  ULONG_PTR* put() { return &h_; }

 private:
  ULONG_PTR h_ = 0;
};
using ScopedCryptHash = ScopedCryptHandle<CryptDestroyHash>;
using ScopedCryptKey = ScopedCryptHandle<CryptDestroyKey>;

}  // namespace platform
