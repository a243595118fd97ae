/*
 * Keeps key pairs on disk as one PKCS#8 file per key spec, inside a directory per container below
 * a directory per provider. The container's directory alone decides whether it exists, so a
 * container may exist without keys. Nothing here takes a lock; Acquire holds the store lock when
 * it creates or deletes a container.
 */
#include "platform/cryptoapi/key_containers.h"

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <filesystem>
#include <system_error>

#include "platform/os/file_bytes.h"
#include "platform/os/home.h"
#include "platform/os/percent_text.h"

namespace platform {

namespace keys {
namespace {

const char* KeyFileName(DWORD keySpec) {
  switch (keySpec) {
    case AT_KEYEXCHANGE:
      return "exchange.pk8";
    case AT_SIGNATURE:
      return "signature.pk8";
    default:
      return nullptr;
  }
}

}  // namespace

std::string ProviderDir(const std::string& provider) { return KeysignHome() + "/keys/" + PercentEncode(provider); }

std::string ContainerDir(const std::string& provider, const std::string& container) {
  return ProviderDir(provider) + "/" + PercentEncode(container);
}

bool ContainerExists(const std::string& provider, const std::string& container) {
  std::error_code ec;
  // With an error code the check doesn't throw: a path that can't be examined counts as no
  // container, and so does a plain file.
  return std::filesystem::is_directory(ContainerDir(provider, container), ec);
}

bool CreateContainer(const std::string& provider, const std::string& container) {
  return MakePrivateDirs(ContainerDir(provider, container));
}

bool DeleteContainer(const std::string& provider, const std::string& container) {
  // remove_all reports no error for a missing path, so absence has to be tested beforehand to
  // count as failure.
  if (!ContainerExists(provider, container)) return false;
  std::error_code ec;
  std::filesystem::remove_all(ContainerDir(provider, container), ec);
  return !ec && !ContainerExists(provider, container);
}

bool StoreKey(const std::string& provider, const std::string& container, DWORD keySpec, EVP_PKEY* key) {
  const char* name = KeyFileName(keySpec);
  // Storing never creates the container; it has to exist already.
  if (!name || !key || !ContainerExists(provider, container)) return false;
  Pkcs8Ptr info(EVP_PKEY2PKCS8(key));
  if (!info) return false;
  unsigned char* der = nullptr;
  const int length = i2d_PKCS8_PRIV_KEY_INFO(info.get(), &der);
  if (length <= 0) return false;
  const bool ok = WriteFileBytes(ContainerDir(provider, container) + "/" + name, der, static_cast<size_t>(length));
  // The buffer holds the private key unencrypted, so it is wiped before being freed, whether or
  // not the write succeeded.
  OPENSSL_clear_free(der, static_cast<size_t>(length));
  return ok;
}

PkeyPtr LoadKey(const std::string& provider, const std::string& container, DWORD keySpec) {
  const char* name = KeyFileName(keySpec);
  if (!name) return nullptr;
  auto der = ReadFileBytes(ContainerDir(provider, container) + "/" + name);
  if (!der) return nullptr;
  const unsigned char* p = der->data();
  Pkcs8Ptr info(d2i_PKCS8_PRIV_KEY_INFO(nullptr, &p, static_cast<long>(der->size())));
  // Wiped before the parse result is checked, so a failed parse leaves no key bytes behind either.
  // Parsing moved only p, so der still covers the whole buffer.
  OPENSSL_cleanse(der->data(), der->size());
  if (!info) return nullptr;
  return PkeyPtr(EVP_PKCS82PKEY(info.get()));
}

bool RemoveKey(const std::string& provider, const std::string& container, DWORD keySpec) {
  const char* name = KeyFileName(keySpec);
  if (!name) return false;
  std::error_code ec;
  // Removing a file that isn't there sets no error, so an absent key counts as removed.
  std::filesystem::remove(ContainerDir(provider, container) + "/" + name, ec);
  return !ec;
}

}  // namespace keys
}  // namespace platform
