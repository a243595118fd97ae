// Certificate stores of the software CryptoAPI: the current user's system
// store "MY" (names without regard to case) over platform/store_file.h.
//
// The system-registry provider sees the certificates of the registry
// physical store only; the system provider those of every physical store.
// A store is a snapshot of the file taken when it opens; its contexts carry
// the key provider information property.  Contexts handed out are the
// caller's references; as in CryptoAPI, the enumeration and find functions
// free the previous context passed to them.
#pragma once

#include <cstdint>

#include "platform/cryptoapi/crypt_cert.h"
#include "platform/cryptoapi/crypt_provider.h"

inline const char* const CERT_STORE_PROV_SYSTEM_W = reinterpret_cast<const char*>(uintptr_t{10});
inline const char* const CERT_STORE_PROV_SYSTEM_REGISTRY_W = reinterpret_cast<const char*>(uintptr_t{13});

inline constexpr DWORD CERT_SYSTEM_STORE_LOCATION_MASK = 0x00FF0000;
inline constexpr DWORD CERT_SYSTEM_STORE_CURRENT_USER = 0x00010000;
inline constexpr DWORD CERT_STORE_OPEN_EXISTING_FLAG = 0x00004000;
inline constexpr DWORD CERT_STORE_READONLY_FLAG = 0x00008000;

inline constexpr DWORD CERT_CLOSE_STORE_FORCE_FLAG = 0x00000001;
inline constexpr DWORD CERT_CLOSE_STORE_CHECK_FLAG = 0x00000002;

inline constexpr DWORD CERT_FIND_ANY = 0;
inline constexpr DWORD CERT_FIND_PUBLIC_KEY = 0x00060000;  // pvFindPara: const CERT_PUBLIC_KEY_INFO*

// storeProvider: CERT_STORE_PROV_SYSTEM_W or CERT_STORE_PROV_SYSTEM_REGISTRY_W;
// para: the store name as a NUL-terminated WCHAR text; flags: the location
// CERT_SYSTEM_STORE_CURRENT_USER, optionally with the open-existing and
// read-only flags.  NULL when the store cannot be had: ERROR_FILE_NOT_FOUND
// for another name or location, ERROR_FILE_CORRUPT when the store file
// does not read, E_INVALIDARG for another provider.
HCERTSTORE CertOpenStore(const char* storeProvider, DWORD encodingType, HCRYPTPROV cryptProv, DWORD flags,
                         const void* para);
BOOL CertCloseStore(HCERTSTORE store, DWORD flags);

// The certificate after prev (the first with NULL), in the order of
// import; NULL with CRYPT_E_NOT_FOUND after the last.
PCCERT_CONTEXT CertEnumCertificatesInStore(HCERTSTORE store, PCCERT_CONTEXT prev);

// The next certificate after prev that matches: CERT_FIND_ANY, or
// CERT_FIND_PUBLIC_KEY (the same public key bits).  NULL with
// CRYPT_E_NOT_FOUND when none is left, E_INVALIDARG for another find type.
PCCERT_CONTEXT CertFindCertificateInStore(HCERTSTORE store, DWORD encodingType, DWORD findFlags, DWORD findType,
                                          const void* findPara, PCCERT_CONTEXT prev);

namespace platform {

struct CertStoreCloser {
  void operator()(HCERTSTORE store) const { CertCloseStore(store, CERT_CLOSE_STORE_FORCE_FLAG); }
};
// A store open for the length of a scope.
using CertStorePtr = std::unique_ptr<void, CertStoreCloser>;

}  // namespace platform
