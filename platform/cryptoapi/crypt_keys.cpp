#include "platform/cryptoapi/crypt_keys.h"

#include "platform/cryptoapi/crypt_msg_parts.h"

namespace platform {

PkeyPtr PrivateKeyOfCert(PCCERT_CONTEXT cert) {
  HCRYPTPROV prov = 0;
  DWORD keySpec = 0;
  BOOL callerFree = FALSE;
  if (!cert || !CryptAcquireCertificatePrivateKey(cert, 0, nullptr, &prov, &keySpec, &callerFree)) return nullptr;
  PkeyPtr key = ProviderPrivateKey(prov, keySpec);
  if (callerFree) CryptReleaseContext(prov, 0);
  return key;
}

EVP_PKEY* StoreRecipientKeys::Find(X509_NAME* issuer, ASN1_INTEGER* serial) {
  for (HCERTSTORE store : stores_) {
    for (PCCERT_CONTEXT cert = CertEnumCertificatesInStore(store, nullptr); cert;
         cert = CertEnumCertificatesInStore(store, cert)) {
      X509Ptr x = X509OfContext(cert);
      if (!x || X509_NAME_cmp(X509_get_issuer_name(x.get()), issuer) != 0 ||
          ASN1_INTEGER_cmp(X509_get0_serialNumber(x.get()), serial) != 0) {
        continue;
      }
      PkeyPtr key = PrivateKeyOfCert(cert);
      CertFreeCertificateContext(cert);
      if (!key) return nullptr;
      found_.push_back(std::move(key));
      return found_.back().get();
    }
  }
  return nullptr;
}

}  // namespace platform
