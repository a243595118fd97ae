// The seventeen HS functions of the stand-in, over the state of hs_store.h.
#include <openssl/crypto.h>

#include <cstring>
#include <memory>
#include <set>

#include "devices/hskey/hs_crypto.h"
#include "devices/hskey/hs_provision.h"
#include "devices/hskey/hs_store.h"
#include "keys/abi/hs_api.h"
#include "platform/os/file_lock.h"

namespace hsstub {
namespace {

// One connection to a reader's key.
struct Device {
  std::string dir;
  std::string pin;  // kept after a verification, for the key's decryption
  bool loggedIn = false;
  bool inTransaction = false;

  ~Device() { OPENSSL_cleanse(pin.data(), pin.size()); }
};

std::set<Device*>& OpenDevices() {
  static std::set<Device*> devices;
  return devices;
}

int g_openTransactions = 0;

Device* Open(HSDEVICE handle) {
  auto* device = static_cast<Device*>(handle);
  return OpenDevices().count(device) ? device : nullptr;
}

bool Writable(const int* length) { return length && *length >= 0; }

// Writes names as a multi-string; the length variable receives the size.
int PutNameList(const std::vector<std::string>& names, char* out, int* length, int* count) {
  if (!Writable(length)) return hs::kBadArgument;
  std::string list;
  for (const auto& name : names) list += name + '\0';
  list += '\0';
  const int capacity = *length;
  *length = static_cast<int>(list.size());
  if (count) *count = static_cast<int>(names.size());
  if (!out) return hs::kOk;
  if (capacity < *length) return hs::kBufferTooSmall;
  std::memcpy(out, list.data(), list.size());
  return hs::kOk;
}

// Copies bytes into a caller buffer whose capacity the length variable holds.
int PutBytes(const std::string& bytes, BYTE* out, int* length) {
  if (!Writable(length)) return hs::kBadArgument;
  const int capacity = *length;
  *length = static_cast<int>(bytes.size());
  if (!out) return hs::kOk;
  if (capacity < *length) return hs::kBufferTooSmall;
  std::memcpy(out, bytes.data(), bytes.size());
  return hs::kOk;
}

std::optional<std::string> ContainerOf(const Device& device, const char* container) {
  if (!ValidName(container)) return std::nullopt;
  std::string dir = ContainerDir(device.dir, container);
  if (!LoadFlags(dir)) return std::nullopt;
  return dir;
}

std::optional<std::string> CertPath(const Device& device, const char* container, int certType) {
  if (certType != hs::kCertSign && certType != hs::kCertEncrypt) return std::nullopt;
  auto dir = ContainerOf(device, container);
  if (!dir) return std::nullopt;
  return *dir + "/cert" + std::to_string(certType) + ".der";
}

template <typename Body>
int WithDevice(HSDEVICE handle, Body&& body) {
  Device* device = Open(handle);
  if (!device) return hs::kBadArgument;
  try {
    return body(*device);
  } catch (...) {
    return hs::kStorage;
  }
}

}  // namespace
}  // namespace hsstub

using namespace hsstub;

extern "C" {

int HSListReaders(char* readers, int* length, int* count) {
  try {
    return PutNameList(Readers(), readers, length, count);
  } catch (...) {
    return hs::kStorage;
  }
}

int HSGetDevState(const char* reader, int* state) {
  if (!ValidName(reader) || !state) return hs::kBadArgument;
  auto config = LoadReader(ReaderDir(reader));
  if (!config) return hs::kNoDevice;
  *state = config->state;
  return hs::kOk;
}

int HSConnectDev(const char* reader, HSDEVICE* device) {
  if (!ValidName(reader) || !device) return hs::kBadArgument;
  auto config = LoadReader(ReaderDir(reader));
  if (!config || config->state != hs::kStatePresent) return hs::kNoDevice;
  try {
    auto opened = std::make_unique<Device>();
    opened->dir = ReaderDir(reader);
    OpenDevices().insert(opened.get());
    *device = opened.release();
    return hs::kOk;
  } catch (...) {
    return hs::kStorage;
  }
}

int HSDisconnectDev(HSDEVICE handle) {
  Device* device = Open(handle);
  if (!device) return hs::kBadArgument;
  OpenDevices().erase(device);
  delete device;
  return hs::kOk;
}

int HSBeginTransaction(HSDEVICE handle) {
  return WithDevice(handle, [](Device& device) {
    if (device.inTransaction) return hs::kBusy;
    device.inTransaction = true;
    ++g_openTransactions;
    return hs::kOk;
  });
}

int HSEndTransaction(HSDEVICE handle) {
  return WithDevice(handle, [](Device& device) {
    if (!device.inTransaction) return hs::kBadArgument;
    device.inTransaction = false;
    --g_openTransactions;
    return hs::kOk;
  });
}

int HSListContainers(HSDEVICE handle, char* containers, int* length, int* count) {
  return WithDevice(handle, [&](Device& device) {
    return PutNameList(SubFolders(device.dir + "/containers"), containers, length, count);
  });
}

int HSGetContainerParam(HSDEVICE handle, const char* container, int* flags) {
  return WithDevice(handle, [&](Device& device) {
    if (!flags) return hs::kBadArgument;
    auto dir = ContainerOf(device, container);
    if (!dir) return hs::kNotFound;
    *flags = *LoadFlags(*dir);
    return hs::kOk;
  });
}

int HSReadCert(HSDEVICE handle, const char* container, int certType, BYTE* cert, int* length) {
  return WithDevice(handle, [&](Device& device) {
    auto path = CertPath(device, container, certType);
    auto der = path ? ReadBytes(*path) : std::nullopt;
    if (!der) return hs::kNotFound;
    return PutBytes(*der, cert, length);
  });
}

int HSGetCertInfo(HSDEVICE handle, const char* container, int certType, BYTE* cert, int* length, BYTE* info) {
  return WithDevice(handle, [&](Device& device) {
    if (!cert || !info) return hs::kBadArgument;
    auto path = CertPath(device, container, certType);
    auto der = path ? ReadBytes(*path) : std::nullopt;
    if (!der) return hs::kNotFound;
    int result = PutBytes(*der, cert, length);
    if (result != hs::kOk) return result;
    return FillCertInfo(*der, info) ? hs::kOk : hs::kCryptoFailed;
  });
}

int HSReadFile(HSDEVICE handle, int fileId, int offset, BYTE* buffer, int* length) {
  return WithDevice(handle, [&](Device& device) {
    if (fileId != hs::kFileSeal) return hs::kNotFound;
    if (!buffer || !Writable(length) || offset < 0) return hs::kBadArgument;
    auto content = ReadBytes(device.dir + "/file40");
    if (!content) return hs::kNotFound;
    if (static_cast<size_t>(offset) > content->size()) return hs::kBadArgument;
    const size_t n = std::min(content->size() - static_cast<size_t>(offset), static_cast<size_t>(*length));
    std::memcpy(buffer, content->data() + offset, n);
    *length = static_cast<int>(n);
    return hs::kOk;
  });
}

int HSReadDSN(HSDEVICE handle, BYTE* buffer, int* length) {
  return WithDevice(handle, [&](Device& device) {
    if (!Writable(length)) return hs::kBadArgument;
    const std::string dsn = ReadBytes(device.dir + "/dsn").value_or("");
    // A length of 0 asks for the size.
    return PutBytes(dsn, *length == 0 ? nullptr : buffer, length);
  });
}

int HSGetSerial(HSDEVICE handle, BYTE* serial) {
  return WithDevice(handle, [&](Device& device) {
    if (!serial) return hs::kBadArgument;
    auto bytes = ReadBytes(device.dir + "/serial");
    if (!bytes || bytes->size() != 8) return hs::kNotFound;
    std::memcpy(serial, bytes->data(), 8);
    return hs::kOk;
  });
}

int HSVerifyUserPin(HSDEVICE handle, const char* pin, int* retries) {
  return WithDevice(handle, [&](Device& device) {
    if (!pin) return hs::kBadArgument;
    platform::FileLock lock(LockPath());
    if (!lock.held()) return hs::kStorage;
    auto config = LoadReader(device.dir);
    if (!config) return hs::kStorage;
    if (config->retries <= 0) {
      if (retries) *retries = 0;
      return hs::kPinLocked;
    }
    const bool match = PinMatches(pin, config->pinHash);
    config->retries = match ? config->maxRetries : config->retries - 1;
    if (!SaveReader(device.dir, *config)) return hs::kStorage;
    if (retries) *retries = config->retries;
    device.loggedIn = match;
    OPENSSL_cleanse(device.pin.data(), device.pin.size());
    device.pin = match ? pin : "";
    return match ? hs::kOk : hs::kPinIncorrect;
  });
}

int HSRSADecrypt(HSDEVICE handle, const char* container, int keySpec, int flags, const BYTE* cipher,
                 int cipherLength, BYTE* plain, int* plainLength) {
  return WithDevice(handle, [&](Device& device) {
    if (keySpec != hs::kKeyExchange || flags != 0 || !cipher || cipherLength <= 0 || !plain ||
        !Writable(plainLength)) {
      return hs::kBadArgument;
    }
    if (!device.loggedIn) return hs::kNotLoggedIn;
    auto dir = ContainerOf(device, container);
    auto pem = dir ? ReadBytes(*dir + "/key.pem") : std::nullopt;
    if (!pem) return hs::kNotFound;
    auto out = RsaDecrypt(*pem, device.pin, Bytes(reinterpret_cast<const char*>(cipher), cipherLength));
    if (!out) return hs::kCryptoFailed;
    return PutBytes(*out, plain, plainLength);
  });
}

int HSRSAEncryptSoft(HSRsaPublicKey key, int flags, const BYTE* data, int dataLength, BYTE* cipher,
                     int* cipherLength) {
  if (flags != 0 || (!data && dataLength) || dataLength < 0 || !cipher || !Writable(cipherLength)) {
    return hs::kBadArgument;
  }
  try {
    auto out = RsaEncrypt(key, Bytes(reinterpret_cast<const char*>(data), dataLength));
    if (!out) return hs::kCryptoFailed;
    return PutBytes(*out, cipher, cipherLength);
  } catch (...) {
    return hs::kStorage;
  }
}

int HSDESCbc(const BYTE* key, int keyLength, const BYTE* iv, int mode, const BYTE* data, int dataLength, BYTE* out,
             int* outLength) {
  if (dataLength < 0 || !Writable(outLength)) return hs::kBadArgument;
  // Without an output buffer the call reports the size only; the data is
  // judged when it is ciphered.
  if (!out) {
    *outLength = dataLength;
    return hs::kOk;
  }
  if (!key || keyLength != 8 || !iv || (mode != hs::kDesEncrypt && mode != hs::kDesDecrypt) ||
      (!data && dataLength) || dataLength % 8) {
    return hs::kBadArgument;
  }
  try {
    auto result = DesCbc(key, iv, mode == hs::kDesEncrypt, Bytes(reinterpret_cast<const char*>(data), dataLength));
    if (!result) return hs::kCryptoFailed;
    return PutBytes(*result, out, outLength);
  } catch (...) {
    return hs::kStorage;
  }
}

int HSStandInOpenCounts(int* connections, int* transactions) {
  if (!connections || !transactions) return hs::kBadArgument;
  *connections = static_cast<int>(OpenDevices().size());
  *transactions = g_openTransactions;
  return hs::kOk;
}

}  // extern "C"
