/*
 * Hands out provider handles that are pointers to heap records of names, while the keys stay in
 * the key containers and are loaded anew for each request. Both ways of getting a handle convert
 * their names to UTF-8 and go through Acquire, which checks the flags and opens, creates or
 * deletes the container. The certificate route then also loads the key and compares it with the
 * certificate before giving the handle away. A handle that was handed out has to be released once
 * with CryptReleaseContext, which frees the record.
 */
#include "platform/cryptoapi/crypt_provider.h"

#include <openssl/rand.h>
#include <openssl/x509.h>
#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/cryptoapi/store_file.h"
#include "platform/os/codepage.h"
#include "platform/os/file_lock.h"
#include "platform/win32/win_error.h"

namespace {

struct ProviderContext {
  std::string provider;   // UTF-8
  std::string container;  // UTF-8; empty for a verify context
  DWORD type;
};

platform::testing::ProviderFault g_fault = platform::testing::ProviderFault::None;

// CRYPT_MACHINE_KEYSET is not in the mask and so fails with NTE_BAD_FLAGS. Combinations of known
// bits pass here and are sorted out by the switch in Acquire: CRYPT_NEWKEYSET with
// CRYPT_DELETEKEYSET gives 0x18, which matches no case.
constexpr DWORD kKnownFlags = CRYPT_NEWKEYSET | CRYPT_DELETEKEYSET | CRYPT_SILENT | CRYPT_VERIFYCONTEXT;

BOOL Fail(DWORD code) {
  platform::SetLastError(code);
  return FALSE;
}

std::string DefaultContainer() {
  const passwd* entry = getpwuid(getuid());
  return entry && entry->pw_name && *entry->pw_name ? entry->pw_name : "default";
}

// Names are UTF-8 here; nullopt stands for a NULL or empty name.
BOOL Acquire(HCRYPTPROV* prov, std::optional<std::string> container, std::optional<std::string> provider,
             DWORD provType, DWORD flags) {
  if (!prov) return Fail(E_INVALIDARG);
  if (g_fault == platform::testing::ProviderFault::AcquireFails) return Fail(NTE_FAIL);
  if (provType == 0) return Fail(NTE_BAD_PROV_TYPE);
  if (flags & ~kKnownFlags) return Fail(NTE_BAD_FLAGS);
  // CRYPT_SILENT changes nothing here, so it is dropped before the comparison: 0x48 acts as 0x08,
  // CRYPT_NEWKEYSET.
  const DWORD action = flags & ~CRYPT_SILENT;
  const std::string providerName = provider.value_or(platform::kDefaultRsaProvider);
  if (action == CRYPT_VERIFYCONTEXT) {
    // A verify context may not name a container. Its empty container name is what later tells
    // ProviderPrivateKey that it has no keys.
    if (container) return Fail(NTE_BAD_FLAGS);
    *prov = reinterpret_cast<HCRYPTPROV>(new ProviderContext{providerName, "", provType});
    return TRUE;
  }
  const bool isDefault = !container;
  const std::string containerName = container.value_or(DefaultContainer());
  // A change holds the store lock from the check to the change.
  std::optional<platform::FileLock> lock;
  // A plain open, action 0, changes nothing and takes no lock. Otherwise the lock is held until
  // return, so of two callers creating the same container the later one finds it and gets
  // NTE_EXISTS.
  if (action != 0 && !lock.emplace(platform::store::StoreLockPath()).held()) return Fail(NTE_FAIL);
  const bool exists = platform::keys::ContainerExists(providerName, containerName);
  switch (action) {
    case 0:
      // The default container opens even without a directory, and none is created; a key lookup in
      // it then ends in NTE_NO_KEY.
      if (!exists && !isDefault) return Fail(NTE_BAD_KEYSET);
      break;
    case CRYPT_NEWKEYSET:
      if (exists) return Fail(NTE_EXISTS);
      if (!platform::keys::CreateContainer(providerName, containerName)) return Fail(NTE_FAIL);
      break;
    case CRYPT_DELETEKEYSET:
      // A missing container and a failed removal both come back as NTE_BAD_KEYSET. On success the
      // handle is 0, as there is nothing to release.
      if (!platform::keys::DeleteContainer(providerName, containerName)) return Fail(NTE_BAD_KEYSET);
      *prov = 0;
      return TRUE;
    default:
      return Fail(NTE_BAD_FLAGS);
  }
  *prov = reinterpret_cast<HCRYPTPROV>(new ProviderContext{providerName, containerName, provType});
  return TRUE;
}

std::optional<std::string> AnsiName(const char* name) {
  if (!name || !*name) return std::nullopt;
  return platform::AnsiToUtf8(name);
}

std::optional<std::string> WideName(const WCHAR* name) {
  if (!name || !*name) return std::nullopt;
  return platform::Utf16ToUtf8(name);
}

const ProviderContext* ContextOf(HCRYPTPROV prov) { return reinterpret_cast<const ProviderContext*>(prov); }

// The public key bits of a key pair, as a certificate's SubjectPublicKeyInfo holds them.
std::optional<std::vector<uint8_t>> PublicKeyBits(EVP_PKEY* key) {
  // Encodes the key as a SubjectPublicKeyInfo, parses that back and takes the content of its bit
  // string, the form in which CERT_INFO holds the certificate's key. OpenSSL allocates der because
  // it starts as null.
  unsigned char* der = nullptr;
  const int length = i2d_PUBKEY(key, &der);
  if (length <= 0) return std::nullopt;
  const unsigned char* p = der;
  X509_PUBKEY* pub = d2i_X509_PUBKEY(nullptr, &p, length);
  OPENSSL_free(der);
  if (!pub) return std::nullopt;
  const unsigned char* bits = nullptr;
  int bitsLength = 0;
  std::optional<std::vector<uint8_t>> out;
  // The bits belong to pub, so they are copied out before it is freed.
  if (X509_PUBKEY_get0_param(nullptr, &bits, &bitsLength, nullptr, pub) == 1) out.emplace(bits, bits + bitsLength);
  X509_PUBKEY_free(pub);
  return out;
}

bool KeyMatches(EVP_PKEY* key, PCCERT_CONTEXT cert) {
  const CRYPT_BIT_BLOB& certBits = cert->pCertInfo->SubjectPublicKeyInfo.PublicKey;
  auto bits = PublicKeyBits(key);
  // Sizes are compared first, so memcmp never reads past the shorter key, and it is skipped for
  // empty bits, whose pointer may be null.
  return bits && bits->size() == certBits.cbData &&
         (certBits.cbData == 0 || std::memcmp(bits->data(), certBits.pbData, certBits.cbData) == 0);
}

}  // namespace

namespace platform::testing {
void SetProviderFault(ProviderFault fault) { g_fault = fault; }
}  // namespace platform::testing

BOOL CryptAcquireContextA(HCRYPTPROV* prov, const char* container, const char* provider, DWORD provType,
                          DWORD flags) {
  auto containerName = AnsiName(container);
  auto providerName = AnsiName(provider);
  // nullopt also stands for an absent name, so a name that was given but failed to convert must be
  // caught here. Otherwise Acquire would quietly open the default container or provider.
  if ((container && *container && !containerName) || (provider && *provider && !providerName)) {
    return Fail(E_INVALIDARG);
  }
  return Acquire(prov, containerName, providerName, provType, flags);
}

BOOL CryptReleaseContext(HCRYPTPROV prov, DWORD /*flags*/) {
  if (!prov) return Fail(E_INVALIDARG);
  delete ContextOf(prov);
  return TRUE;
}

BOOL CryptGenRandom(HCRYPTPROV prov, DWORD len, BYTE* buffer) {
  if (!prov || g_fault == platform::testing::ProviderFault::GenRandomFails) return FALSE;
  // Zero bytes succeed even with a null buffer. Larger requests are limited to INT_MAX because
  // RAND_bytes takes an int.
  if (len == 0) return TRUE;
  if (!buffer || len > static_cast<DWORD>(INT_MAX)) return FALSE;
  return RAND_bytes(buffer, static_cast<int>(len)) == 1 ? TRUE : FALSE;
}

BOOL CryptAcquireCertificatePrivateKey(PCCERT_CONTEXT cert, DWORD /*dwFlags*/, void* /*reserved*/, HCRYPTPROV* prov,
                                       DWORD* keySpec, BOOL* callerFree) {
  if (!cert || !prov) return Fail(E_INVALIDARG);
  DWORD size = 0;
  if (!CertGetCertificateContextProperty(cert, CERT_KEY_PROV_INFO_PROP_ID, nullptr, &size)) {
    return Fail(CRYPT_E_NO_KEY_PROPERTY);
  }
  // The property is read in place as a structure with pointers, so the buffer consists of
  // max_align_t units, rounded up. With 16-byte units a size of 40 gives (40 + 15) / 16 = 3 units,
  // or 48 bytes. The names point into this buffer, which must outlive info.
  std::vector<std::max_align_t> buffer((size + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t));
  if (!CertGetCertificateContextProperty(cert, CERT_KEY_PROV_INFO_PROP_ID, buffer.data(), &size)) {
    return Fail(CRYPT_E_NO_KEY_PROPERTY);
  }
  const auto* info = reinterpret_cast<const CRYPT_KEY_PROV_INFO*>(buffer.data());
  auto container = WideName(info->pwszContainerName);
  // Acquire would take a missing name for the default container, so it is refused first.
  if (!container) return Fail(NTE_BAD_KEYSET);
  HCRYPTPROV acquired = 0;
  // Flags of 0 only open, never create. Acquire has already set the error, so it is not replaced
  // here.
  if (!Acquire(&acquired, container, WideName(info->pwszProvName), info->dwProvType, 0)) return FALSE;
  platform::PkeyPtr key = platform::ProviderPrivateKey(acquired, info->dwKeySpec);
  const DWORD fault = !key ? NTE_NO_KEY : !KeyMatches(key.get(), cert) ? NTE_BAD_PUBLIC_KEY : 0;
  if (fault) {
    // The caller has not received the handle yet, so it must be released here or the record would
    // leak.
    CryptReleaseContext(acquired, 0);
    return Fail(fault);
  }
  *prov = acquired;
  if (keySpec) *keySpec = info->dwKeySpec;
  if (callerFree) *callerFree = TRUE;
  return TRUE;
}

namespace platform {

PkeyPtr ProviderPrivateKey(HCRYPTPROV prov, DWORD keySpec) {
  const ProviderContext* ctx = ContextOf(prov);
  if (!ctx) {
    SetLastError(E_INVALIDARG);
    return nullptr;
  }
  // An unknown key spec, a missing file and unreadable key data all make LoadKey return null, and
  // all end as NTE_NO_KEY.
  PkeyPtr key = ctx->container.empty() ? nullptr : keys::LoadKey(ctx->provider, ctx->container, keySpec);
  if (!key) SetLastError(NTE_NO_KEY);
  return key;
}

std::string ProviderName(HCRYPTPROV prov) { return prov ? ContextOf(prov)->provider : std::string(); }

std::string ProviderContainerName(HCRYPTPROV prov) { return prov ? ContextOf(prov)->container : std::string(); }

}  // namespace platform
