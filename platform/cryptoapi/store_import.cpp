/*
 * Imports a certificate together with its private key and undoes the key part if a later step
 * fails. ReadPkcs12 supplies the certificate and key, NewContainerName a container name, and
 * ImportWithKey stores what the caller has put together in an Entry. The key is written before the
 * store entry, so a failure between the two leaves no entry that points to a key not yet stored.
 */
#include "platform/cryptoapi/store_import.h"

#include <openssl/err.h>
#include <openssl/pkcs12.h>
#include <openssl/rand.h>
#include <openssl/x509.h>

#include "platform/cryptoapi/crypt_provider.h"
#include "platform/cryptoapi/key_containers.h"
#include "platform/openssl/ossl_ptr.h"
#include "platform/os/file_lock.h"
#include <filesystem>

namespace platform::store {
namespace {

bool KeyOfCertificate(const std::vector<uint8_t>& der, EVP_PKEY* key) {
  const unsigned char* p = der.data();
  X509Ptr cert(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
  return cert && X509_check_private_key(cert.get(), key) == 1;
}

}  // namespace

ImportResult ImportWithKey(const Entry& entry, EVP_PKEY* key) {
  if (!entry.key || !key || !KeyOfCertificate(entry.der, key)) return ImportResult::kBadKey;
  const KeyProvider& where = *entry.key;
  // Held over both the container and the store changes. AddEntry takes the same lock again through
  // UpdateEntries, so this code relies on nested holding.
  FileLock lock(StoreLockPath());
  if (!lock.held()) return ImportResult::kKeyNotWritten;
  std::error_code ec;
  // What undo needs to know is gathered before anything changes; once CreateContainer has run, a
  // new container looks like an old one.
  const bool made = !keys::ContainerExists(where.provider, where.container);
  const bool providerMade = !std::filesystem::is_directory(keys::ProviderDir(where.provider), ec);
  const PkeyPtr previous = made ? nullptr : keys::LoadKey(where.provider, where.container, where.keySpec);
  auto undo = [&] {
    if (made) {
      keys::DeleteContainer(where.provider, where.container);
      // remove deletes a folder only when it is empty, so a provider folder that holds another
      // container stays.
      if (providerMade) std::filesystem::remove(keys::ProviderDir(where.provider), ec);
    } else if (previous) {
      keys::StoreKey(where.provider, where.container, where.keySpec, previous.get());
    } else {
      keys::RemoveKey(where.provider, where.container, where.keySpec);
    }
  };
  if ((made && !keys::CreateContainer(where.provider, where.container)) ||
      !keys::StoreKey(where.provider, where.container, where.keySpec, key)) {
    undo();
    return ImportResult::kKeyNotWritten;
  }
  if (!AddEntry(entry)) {
    undo();
    return ImportResult::kStoreNotWritten;
  }
  return ImportResult::kOk;
}

Pkcs12Result ReadPkcs12(const std::vector<uint8_t>& bytes, const std::string& password, Pkcs12Contents& out) {
  const unsigned char* p = bytes.data();
  PKCS12* p12 = d2i_PKCS12(nullptr, &p, static_cast<long>(bytes.size()));
  if (!p12) return Pkcs12Result::kUnreadable;
  EVP_PKEY* key = nullptr;
  X509* cert = nullptr;
  STACK_OF(X509)* chain = nullptr;
  // Parsing checks the MAC; with a readable structure, a failure is the password's.
  const bool parsed = PKCS12_parse(p12, password.c_str(), &key, &cert, &chain) == 1;
  PKCS12_free(p12);
  sk_X509_pop_free(chain, X509_free);
  ERR_clear_error();
  // Both pointers get owners before the first return below, so each exit frees them. out is filled
  // only after the last check.
  PkeyPtr ownedKey(key);
  X509Ptr ownedCert(cert);
  if (!parsed) return Pkcs12Result::kBadPassword;
  if (!ownedKey || !ownedCert) return Pkcs12Result::kNoKeyOrCert;
  unsigned char* der = nullptr;
  // Given a null pointer, i2d_X509 allocates the buffer itself, hence the OPENSSL_free after
  // copying.
  const int length = i2d_X509(ownedCert.get(), &der);
  if (length <= 0) return Pkcs12Result::kUnreadable;
  out.certDer.assign(der, der + length);
  OPENSSL_free(der);
  out.key = std::move(ownedKey);
  return Pkcs12Result::kOk;
}

std::string NewContainerName() {
  unsigned char random[16] = {};
  RAND_bytes(random, sizeof random);
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string name = "{";
  for (size_t i = 0; i < sizeof random; ++i) {
    // Dashes before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 digits, 38 characters
    // with the braces.
    if (i == 4 || i == 6 || i == 8 || i == 10) name += '-';
    name += kDigits[random[i] >> 4];
    name += kDigits[random[i] & 0x0F];
  }
  return name + "}";
}

}  // namespace platform::store
