/*
 * Finds private keys by way of certificates, either one given or the first in the stores that
 * matches a recipient.
 */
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

EVP_PKEY* StoreRecipientKeys::Find(const RecipientMatch& isRecipient) {
  for (HCERTSTORE store : stores_) {
    for (PCCERT_CONTEXT cert = CertEnumCertificatesInStore(store, nullptr); cert;
         cert = CertEnumCertificatesInStore(store, cert)) {
      X509Ptr x = X509OfContext(cert);
      if (!x || !isRecipient(x.get())) continue;
      PkeyPtr key = PrivateKeyOfCert(cert);
      // The enumeration frees the previous context only when it is called again, so leaving the
      // loop early must free it here.
      CertFreeCertificateContext(cert);
      if (!key) return nullptr;
      found_.push_back(std::move(key));
      // found_ may grow later; the key itself does not move.
      return found_.back().get();
    }
  }
  return nullptr;
}

}  // namespace platform
