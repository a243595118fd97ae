#include "support/store_fixture.h"

#include <openssl/pem.h>

#include <stdexcept>

#include "platform/cryptoapi/store_import.h"

namespace testsupport {

platform::PkeyPtr KeyFromPem(const std::string& pem) {
  BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
  platform::PkeyPtr key(PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr));
  BIO_free(bio);
  if (!key) throw std::runtime_error("private key PEM does not read");
  return key;
}

void AddStoreCert(const MadeCert& cert, const StoredCertSpec& spec) {
  platform::store::Entry entry;
  entry.der = cert.der;
  entry.physical = spec.physical;
  if (!spec.provider.empty()) entry.key = platform::store::KeyProvider{spec.provider, spec.container, 1, spec.keySpec};
  const bool ok = spec.withKey && entry.key
                      ? platform::store::ImportWithKey(entry, KeyFromPem(cert.keyPem).get()) ==
                            platform::store::ImportResult::kOk
                      : platform::store::AddEntry(entry);
  if (!ok) throw std::runtime_error("certificate not stored");
}

}  // namespace testsupport
