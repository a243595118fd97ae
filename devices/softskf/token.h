// The token's objects behind the SKF handles, and the frame every export
// runs in.
#pragma once

#include <openssl/evp.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "devices/softskf/crypto.h"
#include "devices/softskf/store.h"
#include "keys/abi/skf_types.h"

#define SOFTSKF_EXPORT extern "C" __attribute__((visibility("default")))

namespace softskf {

// Every object a handle stands for.
struct Object {
  virtual ~Object() = default;
};

struct Device : Object {
  std::string name, dir;
};

struct Application : Object {
  std::shared_ptr<Device> device;
  std::string name, dir;
  bool userLoggedIn = false;
  bool adminLoggedIn = false;
  Secret tokenKey;  // held while a PIN is verified
};

struct Container : Object {
  std::shared_ptr<Application> app;
  std::string name, dir;
  PkeyPtr signKey, encKey;  // private keys once unsealed
};

struct HashObject : Object {
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> ctx{nullptr, EVP_MD_CTX_free};
  size_t size = 0;
};

struct SymmetricKey : Object {
  ULONG algId = 0;
  bool cbc = false;
  Bytes key;  // 16 bytes
  enum class State { kIdle, kEncrypt, kDecrypt } state = State::kIdle;
  Bytes iv;
  bool padding = false;
  ~SymmetricKey() override;
};

// Handles: values are never reused, so a stale handle is refused.  The
// registry is never destroyed: a process may exit with handles open and
// close them from its own exit code.
HANDLE AddObject(std::shared_ptr<Object> object);
std::shared_ptr<Object> FindObject(HANDLE handle);
bool RemoveObject(HANDLE handle);
size_t OpenObjectCount();

template <typename T>
std::shared_ptr<T> Find(HANDLE handle) {
  return std::dynamic_pointer_cast<T>(FindObject(handle));
}

// Runs the body of an export: one call at a time, the fault-injection
// setting applied, no exception out.
ULONG RunExport(const char* name, const std::function<ULONG()>& body) noexcept;
// The same for an export that changes token state: the body runs under the
// token lock, which other processes take too (SAR_WRITEFILEERR without it).
ULONG RunChange(const char* name, const std::function<ULONG()>& body) noexcept;

// Copies bytes into a caller buffer with the usual size protocol: buffer
// NULL reports the size, a short buffer gives SAR_BUFFER_TOO_SMALL.
ULONG CopyOut(const void* data, size_t size, void* buffer, ULONG* length);

// A multi-string list of names ("a\0b\0\0") through CopyOut.
ULONG CopyNameList(const std::vector<std::string>& names, char* buffer, ULONG* length);

// Text of an LPSTR argument; false when NULL.
bool ArgText(const char* text, std::string& out);
// The same without a copy (for PINs, which leave no copy behind).
bool ArgText(const char* text, std::string_view& out);

// Paths of an application's and a container's parts.
inline std::string AppRecordPath(const Application& app) { return app.dir + "/app.rec"; }
inline std::string ContainersDir(const Application& app) { return app.dir + "/containers"; }
inline std::string FilesDir(const Application& app) { return app.dir + "/files"; }
inline std::string KeyPath(const Container& c, bool sign, const char* part) {
  return c.dir + "/" + (sign ? "sign." : "enc.") + part;
}

// The private key of a container's pair, unsealed with the application's
// token key (cached for the handle).  SAR_USER_NOT_LOGGED_IN before a PIN.
ULONG PrivateKey(Container& container, bool sign, EVP_PKEY*& key);
// The stored public key (x || y) of an ECC pair.
std::optional<Bytes> EccPublic(const Container& container, bool sign);
ULONG ContainerType(const Container& container);

// The sealing context of a container's private key.
std::string KeyContext(const Container& container, bool sign);

}  // namespace softskf

#include "devices/softskf/softskf_extra.h"

#define SOFTSKF_DECLARE(name, params) SOFTSKF_EXPORT ULONG name params;
KEYSIGN_SKF_FUNCTIONS(SOFTSKF_DECLARE)
SOFTSKF_EXTRA_FUNCTIONS(SOFTSKF_DECLARE)
#undef SOFTSKF_DECLARE
SOFTSKF_EXPORT ULONG PrvKeyDecrypt(HCONTAINER hContainer, ULONG ulKeyFlag, BYTE* pbCipherBlob, BYTE* pbPlain,
                                   ULONG* pulPlainLen);
SOFTSKF_EXPORT ULONG SoftSKF_OpenHandleCount(void);
