// Putting certificates with their private keys into the current user's
// "MY" store: the key pair into a key container of its provider, the
// certificate with the key provider information into the store file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/cryptoapi/store_file.h"
#include "platform/openssl/ossl_ptr.h"

namespace platform::store {

// The provider that PKCS #12 imports use unless told otherwise.
inline constexpr char kDefaultImportProvider[] = "Microsoft Enhanced Cryptographic Provider v1.0";

enum class ImportResult { kOk, kBadKey, kKeyNotWritten, kStoreNotWritten };

// Stores key into the container of entry.key (made when missing; its key of
// that spec replaced) and adds the entry, under the store lock.  kBadKey
// when the entry has no key provider information or the key is not the
// certificate's.  On failure the container is as it was: a container made
// here is removed again, a replaced key put back.
ImportResult ImportWithKey(const Entry& entry, EVP_PKEY* key);

struct Pkcs12Contents {
  std::vector<uint8_t> certDer;  // the certificate of the private key
  PkeyPtr key;
};

enum class Pkcs12Result { kOk, kUnreadable, kBadPassword, kNoKeyOrCert };

// The private key and its certificate from PKCS #12 bytes.
Pkcs12Result ReadPkcs12(const std::vector<uint8_t>& bytes, const std::string& password, Pkcs12Contents& out);

// A new container name, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" of random
// hexadecimal digits.
std::string NewContainerName();

}  // namespace platform::store
