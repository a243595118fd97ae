// Private keys for the message and hash functions: of a certificate
// through its key-provider link, of a provider context by key specification.
#pragma once

#include <vector>

#include "platform/crypt_cert.h"
#include "platform/crypt_provider.h"
#include "platform/ossl.h"

namespace platform {

// The private key of a certificate; nullptr when it has none.
PkeyPtr PrivateKeyOfCert(PCCERT_CONTEXT cert);

// The key pair of a provider context (AT_KEYEXCHANGE or AT_SIGNATURE);
// nullptr when the context has none.
PkeyPtr PrivateKeyOfProvider(HCRYPTPROV prov, DWORD keySpec);

// The keys of the certificates in some stores, found by issuer and serial
// number; a key found stays owned here for the life of the object.
class StoreRecipientKeys {
 public:
  StoreRecipientKeys(DWORD count, HCERTSTORE* stores) : stores_(stores, stores + count) {}
  EVP_PKEY* Find(X509_NAME* issuer, ASN1_INTEGER* serial);

 private:
  std::vector<HCERTSTORE> stores_;
  std::vector<PkeyPtr> found_;
};

}  // namespace platform
