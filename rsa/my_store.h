// The current user's "MY" store and the signer of the RSA exports.
#pragma once

#include <string>

#include "keysign/records.h"
#include "platform/cryptoapi/cert_store.h"

namespace rsa {

// Opens the user's store of that name through the system-registry or, with
// allPhysical, the system store provider; nullptr when it does not open.
platform::CertStorePtr OpenUserStore(const char16_t* name, bool allPhysical = false);

struct MyStoreSigner {
  platform::CertStorePtr store;
  platform::CertContextPtr cert;  // the "MY" certificate; its key signs
};

enum class Selector { kSubject, kSerial };

// Resolves a selector into rec (when it is not empty) and finds the "MY"
// certificate equal to the record's, else the first with its public key:
// 0, or err::kCertNotFound,
// err::kFromBase64, err::kOpenStore, err::kCertNotFound.
int FindMyStoreSigner(const std::string& selector, Selector kind, CertRecord* rec, MyStoreSigner& signer,
                      bool allPhysical = false);

}  // namespace rsa
