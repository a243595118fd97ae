// Private keys for the message functions: of a certificate through its
// key-provider link, and of the recipients found in stores.
#pragma once

#include <vector>

#include "platform/cryptoapi/cert_store.h"
#include "platform/cryptoapi/crypt_provider.h"
#include "platform/openssl/ossl_ptr.h"
#include "platform/openssl/pkcs7_enveloped.h"

namespace platform {

// The private key of a certificate; nullptr when it has none.
PkeyPtr PrivateKeyOfCert(PCCERT_CONTEXT cert);

// The keys of the certificates in some stores, found by what a recipient
// info names; a key found stays owned here for the life of the object.
class StoreRecipientKeys {
 public:
  StoreRecipientKeys(DWORD count, HCERTSTORE* stores) : stores_(stores, stores + count) {}
  EVP_PKEY* Find(const RecipientMatch& isRecipient);

 private:
  std::vector<HCERTSTORE> stores_;
  std::vector<PkeyPtr> found_;
};

}  // namespace platform
