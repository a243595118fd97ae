#include "devices/softskf/token.h"

#include <openssl/crypto.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <sstream>

#include "platform/os/file_lock.h"

namespace softskf {
namespace {

// SOFTSKF_FAULT="SKF_Name:n[,SKF_Other:m]": the n-th call of the named
// export (counted from when the setting last changed) fails with SAR_FAIL.
struct Faults {
  std::string setting;
  std::map<std::string, unsigned long> nth, calls;

  bool Hit(const char* name) {
    const char* env = std::getenv("SOFTSKF_FAULT");
    std::string now = env ? env : "";
    if (now != setting) {
      setting = now;
      nth.clear();
      calls.clear();
      std::istringstream in(now);
      std::string item;
      while (std::getline(in, item, ',')) {
        size_t colon = item.rfind(':');
        if (colon == std::string::npos) continue;
        char* end = nullptr;
        unsigned long n = std::strtoul(item.c_str() + colon + 1, &end, 10);
        if (n && end && *end == '\0') nth[item.substr(0, colon)] = n;
      }
    }
    auto it = nth.find(name);
    return it != nth.end() && ++calls[name] == it->second;
  }
};

struct Registry {
  std::recursive_mutex lock;
  std::map<uintptr_t, std::shared_ptr<Object>> objects;
  uintptr_t nextHandle = 0x5F000000;
  Faults faults;
};

// Never destroyed (see token.h).
Registry& Objects() {
  static Registry* const registry = new Registry;
  return *registry;
}

}  // namespace

SymmetricKey::~SymmetricKey() { OPENSSL_cleanse(key.data(), key.size()); }

HANDLE AddObject(std::shared_ptr<Object> object) {
  Registry& r = Objects();
  std::lock_guard lock(r.lock);
  uintptr_t id = ++r.nextHandle;
  r.objects.emplace(id, std::move(object));
  return reinterpret_cast<HANDLE>(id);
}

std::shared_ptr<Object> FindObject(HANDLE handle) {
  Registry& r = Objects();
  std::lock_guard lock(r.lock);
  auto it = r.objects.find(reinterpret_cast<uintptr_t>(handle));
  return it == r.objects.end() ? nullptr : it->second;
}

bool RemoveObject(HANDLE handle) {
  Registry& r = Objects();
  std::lock_guard lock(r.lock);
  return r.objects.erase(reinterpret_cast<uintptr_t>(handle)) == 1;
}

size_t OpenObjectCount() {
  Registry& r = Objects();
  std::lock_guard lock(r.lock);
  return r.objects.size();
}

ULONG RunExport(const char* name, const std::function<ULONG()>& body) noexcept {
  try {
    Registry& r = Objects();
    std::lock_guard lock(r.lock);
    if (r.faults.Hit(name)) return SAR_FAIL;
    return body();
  } catch (const std::bad_alloc&) {
    return SAR_MEMORYERR;
  } catch (...) {
    return SAR_FAIL;
  }
}

ULONG RunChange(const char* name, const std::function<ULONG()>& body) noexcept {
  return RunExport(name, [&]() -> ULONG {
    platform::FileLock lock(TokenLockPath());
    return lock.held() ? body() : SAR_WRITEFILEERR;
  });
}

ULONG CopyOut(const void* data, size_t size, void* buffer, ULONG* length) {
  if (!length) return SAR_INVALIDPARAMERR;
  if (size > UINT32_MAX) return SAR_FAIL;
  if (!buffer) {
    *length = static_cast<ULONG>(size);
    return SAR_OK;
  }
  if (*length < size) {
    *length = static_cast<ULONG>(size);
    return SAR_BUFFER_TOO_SMALL;
  }
  if (size) std::memcpy(buffer, data, size);
  *length = static_cast<ULONG>(size);
  return SAR_OK;
}

ULONG CopyNameList(const std::vector<std::string>& names, char* buffer, ULONG* length) {
  std::string list;
  for (const auto& name : names) list.append(name).push_back('\0');
  list.push_back('\0');
  if (names.empty()) list.push_back('\0');
  return CopyOut(list.data(), list.size(), buffer, length);
}

bool ArgText(const char* text, std::string& out) {
  if (!text) return false;
  out = text;
  return true;
}

bool ArgText(const char* text, std::string_view& out) {
  if (!text) return false;
  out = text;
  return true;
}

std::string KeyContext(const Container& container, bool sign) {
  return "softskf private key|" + container.app->name + "|" + container.name + (sign ? "|sign" : "|enc");
}

ULONG ContainerType(const Container& container) {
  auto record = Record::Load(container.dir + "/container.rec");
  return record ? record->Number("type", SKF_CONTAINER_EMPTY) : SKF_CONTAINER_EMPTY;
}

std::optional<Bytes> EccPublic(const Container& container, bool sign) {
  auto xy = ReadBytes(KeyPath(container, sign, "pub"));
  if (!xy || xy->size() != 64) return std::nullopt;
  return xy;
}

ULONG PrivateKey(Container& container, bool sign, EVP_PKEY*& key) {
  PkeyPtr& cached = sign ? container.signKey : container.encKey;
  if (!container.app->userLoggedIn) return SAR_USER_NOT_LOGGED_IN;
  if (!cached) {
    auto sealed = ReadBytes(KeyPath(container, sign, "key"));
    if (!sealed) return SAR_KEYNOTFOUNTERR;
    auto plain = Unseal(container.app->tokenKey.bytes(), *sealed, KeyContext(container, sign));
    if (!plain) return SAR_FAIL;
    if (ContainerType(container) == SKF_CONTAINER_RSA) {
      cached = RsaFromPrivateDer(plain->bytes());
    } else {
      auto xy = EccPublic(container, sign);
      if (!xy) return SAR_KEYNOTFOUNTERR;
      cached = Sm2FromPrivate(plain->bytes(), *xy);
    }
    if (!cached) return SAR_FAIL;
  }
  key = cached.get();
  return SAR_OK;
}

}  // namespace softskf
