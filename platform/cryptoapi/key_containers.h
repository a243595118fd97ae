// Named key containers of the software providers, one folder per provider
// and container under $KEYSIGN_HOME/keys/ (folders 0700), each key pair a
// PKCS #8 DER file of mode 0600 named by its key spec ("exchange.pk8",
// "signature.pk8").  Names are UTF-8 and percent-encoded on disk.  Changes
// are made under the store lock (platform/store_file.h).
#pragma once

#include <string>

#include "platform/openssl/ossl_ptr.h"
#include "platform/win32/types.h"

inline constexpr DWORD AT_KEYEXCHANGE = 1;
inline constexpr DWORD AT_SIGNATURE = 2;

namespace platform::keys {

// The folders of a provider's containers and of one container (they need not exist).
std::string ProviderDir(const std::string& provider);
std::string ContainerDir(const std::string& provider, const std::string& container);

bool ContainerExists(const std::string& provider, const std::string& container);
// Creates the container's folders; false when they cannot be made.
bool CreateContainer(const std::string& provider, const std::string& container);
// Removes the container with its keys; false when it did not exist or stays.
bool DeleteContainer(const std::string& provider, const std::string& container);

// Writes a key pair into an existing container (replacing the one of that
// spec); false for a spec other than AT_KEYEXCHANGE or AT_SIGNATURE or when
// the file cannot be written.
bool StoreKey(const std::string& provider, const std::string& container, DWORD keySpec, EVP_PKEY* key);
// The key pair of that spec, or null when there is none or it does not read.
PkeyPtr LoadKey(const std::string& provider, const std::string& container, DWORD keySpec);
// Removes the key pair of that spec; false when it stays.
bool RemoveKey(const std::string& provider, const std::string& container, DWORD keySpec);

}  // namespace platform::keys
