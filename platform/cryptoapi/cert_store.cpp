/*
 * Serves the current user's My store from the entries of the store file. Opening loads the entries
 * once and builds certificate contexts from them, kept in a heap CertStore whose address is the
 * HCERTSTORE; later searches read only that list. Enumeration is a search that matches everything,
 * and every search resumes after the context passed as prev and gives that context up. Opening and
 * searching report failure as null with the last error set.
 */
#include "platform/cryptoapi/cert_store.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/cryptoapi/store_file.h"
#include "platform/os/codepage.h"
#include "platform/win32/win_error.h"

namespace {

struct CertStore {
  std::vector<platform::CertContextPtr> certs;
};

CertStore* StoreOf(HCERTSTORE store) { return static_cast<CertStore*>(store); }

bool IsMyStoreName(const void* para) {
  if (!para) return false;
  auto name = platform::Utf16ToUtf8(static_cast<const WCHAR*>(para));
  // Setting bit 0x20 folds ASCII case, so 'M' (0x4D) becomes 'm' (0x6D) and MY, My and my are all
  // accepted.
  return name && name->size() == 2 && (((*name)[0] | 0x20) == 'm') && (((*name)[1] | 0x20) == 'y');
}

// A context for an entry of the store file, with its key provider information.
platform::CertContextPtr ContextOf(const platform::store::Entry& entry) {
  platform::CertContextPtr cert(
      CertCreateCertificateContext(X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, entry.der.data(),
                                   static_cast<DWORD>(entry.der.size())));
  if (!cert || !entry.key) return cert;
  auto provider = platform::Utf8ToUtf16(entry.key->provider);
  auto container = platform::Utf8ToUtf16(entry.key->container);
  // A key link whose names do not convert is left off; the certificate itself still joins the
  // store.
  if (!provider || !container) return cert;
  CRYPT_KEY_PROV_INFO info{};
  // info only borrows the text of container and provider, so both must stay alive until the
  // property call below.
  info.pwszContainerName = container->data();
  info.pwszProvName = provider->data();
  info.dwProvType = entry.key->provType;
  info.dwKeySpec = entry.key->keySpec;
  CertSetCertificateContextProperty(cert.get(), CERT_KEY_PROV_INFO_PROP_ID, 0, &info);
  return cert;
}

bool Matches(PCCERT_CONTEXT cert, DWORD findType, const void* findPara) {
  if (findType == CERT_FIND_ANY) return true;
  // findPara is read as a public key for every type but CERT_FIND_ANY, which relies on the caller
  // having refused other types and a null findPara.
  const auto* wanted = static_cast<const CERT_PUBLIC_KEY_INFO*>(findPara);
  const CRYPT_BIT_BLOB& have = cert->pCertInfo->SubjectPublicKeyInfo.PublicKey;
  // Equal sizes are established first, so memcmp stays inside both buffers; empty keys match
  // without their pointers being read.
  return wanted->PublicKey.cbData == have.cbData && wanted->PublicKey.cUnusedBits == have.cUnusedBits &&
         (have.cbData == 0 || std::memcmp(wanted->PublicKey.pbData, have.pbData, have.cbData) == 0);
}

// The index after prev (0 for NULL); frees prev.  certs.size() + 1 when
// prev is not a context of the store.
size_t IndexAfter(const CertStore& store, PCCERT_CONTEXT prev) {
  if (!prev) return 0;
  // Starts past the end, so an unknown prev ends the search. With three certificates, prev at
  // index 0 gives 1, the last one gives 3, and an unknown one gives 4.
  size_t next = store.certs.size() + 1;
  for (size_t i = 0; i < store.certs.size(); ++i) {
    if (store.certs[i].get() == prev) next = i + 1;
  }
  CertFreeCertificateContext(prev);
  return next;
}

}  // namespace

HCERTSTORE CertOpenStore(const char* storeProvider, DWORD /*encodingType*/, HCRYPTPROV /*cryptProv*/, DWORD flags,
                         const void* para) {
  const bool registryOnly = storeProvider == CERT_STORE_PROV_SYSTEM_REGISTRY_W;
  // The provider is an identifier carried in a pointer, so it is compared by value and not as
  // text.
  if (!registryOnly && storeProvider != CERT_STORE_PROV_SYSTEM_W) {
    platform::SetLastError(E_INVALIDARG);
    return nullptr;
  }
  if ((flags & CERT_SYSTEM_STORE_LOCATION_MASK) != CERT_SYSTEM_STORE_CURRENT_USER || !IsMyStoreName(para)) {
    platform::SetLastError(ERROR_FILE_NOT_FOUND);
    return nullptr;
  }
  auto entries = platform::store::LoadEntries();
  // A failed load is an error, while a load that yields no entries opens an empty store.
  if (!entries) {
    platform::SetLastError(ERROR_FILE_CORRUPT);
    return nullptr;
  }
  auto store = std::make_unique<CertStore>();
  for (const auto& entry : *entries) {
    if (registryOnly && entry.physical != platform::store::kRegistryPhysicalStore) continue;
    // An entry that cannot be made into a context is skipped and the rest of the store still
    // opens.
    if (auto cert = ContextOf(entry)) store->certs.push_back(std::move(cert));
  }
  return store.release();
}

BOOL CertCloseStore(HCERTSTORE store, DWORD /*flags*/) {
  delete StoreOf(store);
  return TRUE;
}

PCCERT_CONTEXT CertEnumCertificatesInStore(HCERTSTORE store, PCCERT_CONTEXT prev) {
  return CertFindCertificateInStore(store, 0, 0, CERT_FIND_ANY, nullptr, prev);
}

PCCERT_CONTEXT CertFindCertificateInStore(HCERTSTORE store, DWORD /*encodingType*/, DWORD /*findFlags*/,
                                          DWORD findType, const void* findPara, PCCERT_CONTEXT prev) {
  if (!store || (findType != CERT_FIND_ANY && (findType != CERT_FIND_PUBLIC_KEY || !findPara))) {
    // prev is given up on this error path too, so a caller never has to free it after a call.
    CertFreeCertificateContext(prev);
    platform::SetLastError(E_INVALIDARG);
    return nullptr;
  }
  const CertStore& s = *StoreOf(store);
  for (size_t i = IndexAfter(s, prev); i < s.certs.size(); ++i) {
    // The caller gets a reference of its own, so freeing it, or passing it back as prev, leaves
    // the store's reference in place.
    if (Matches(s.certs[i].get(), findType, findPara)) return CertDuplicateCertificateContext(s.certs[i].get());
  }
  platform::SetLastError(CRYPT_E_NOT_FOUND);
  return nullptr;
}
