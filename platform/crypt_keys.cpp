#include "platform/crypt_keys.h"

// Interim: the keys come with the user's store.
namespace platform {

PkeyPtr PrivateKeyOfCert(PCCERT_CONTEXT) { return nullptr; }
PkeyPtr PrivateKeyOfProvider(HCRYPTPROV, DWORD) { return nullptr; }
EVP_PKEY* StoreRecipientKeys::Find(X509_NAME*, ASN1_INTEGER*) { return nullptr; }

}  // namespace platform
