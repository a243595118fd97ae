#include "devices/hskey/hs_provision.h"

#include <filesystem>

#include "devices/hskey/hs_crypto.h"
#include "devices/hskey/hs_store.h"
#include "platform/os/file_bytes.h"
#include "platform/os/file_lock.h"

using namespace hsstub;

namespace {

std::optional<Bytes> Part(const BYTE* data, int length) {
  if (!data || length < 0) return std::nullopt;
  return Bytes(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
}

// Runs a change of the state under the lock; no exception leaves it.
template <typename Body>
int Guarded(Body&& body) {
  try {
    platform::FileLock lock(LockPath());
    return lock.held() ? body() : hs::kStorage;
  } catch (...) {
    return hs::kStorage;
  }
}

}  // namespace

extern "C" {

int HSStandInInitReader(const char* reader, int state, const char* pin, int retries, const char* dsn,
                        const BYTE* serial) {
  return Guarded([&] {
    const std::string dsnText = dsn ? dsn : "";
    if (!ValidName(reader) || !pin || !*pin || retries < 1 || retries > 15 || state < 0 || state > 0xFFFF ||
        dsnText.size() > 64) {
      return hs::kBadArgument;
    }
    const std::string dir = ReaderDir(reader);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    auto pinHash = PinHashText(pin);
    auto serialBytes = serial ? Part(serial, 8) : RandomBytes(8);
    if (!pinHash || !serialBytes) return hs::kCryptoFailed;
    ReaderConfig config{state, retries, retries, *pinHash};
    const bool ok = platform::MakePrivateDirs(dir + "/containers") && WriteBytes(dir + "/serial", *serialBytes) &&
                    (dsnText.empty() || WriteBytes(dir + "/dsn", dsnText)) && SaveReader(dir, config);
    return ok ? hs::kOk : hs::kStorage;
  });
}

int HSStandInImportContainer(const char* reader, const char* container, int flags, const char* pin,
                             const char* keyPem, const BYTE* signCert, int signCertLength, const BYTE* encCert,
                             int encCertLength, HSRsaPublicKey* publicKey) {
  return Guarded([&] {
    if (!ValidName(reader) || !ValidName(container) || !pin || flags < 0 || flags > 0xFFFF) {
      return hs::kBadArgument;
    }
    const std::string readerDir = ReaderDir(reader);
    auto config = LoadReader(readerDir);
    if (!config) return hs::kNoDevice;
    if (!PinMatches(pin, config->pinHash)) return hs::kPinIncorrect;
    auto sign = Part(signCert, signCertLength);
    auto enc = Part(encCert, encCertLength);
    if ((sign && !IsCertificate(*sign)) || (enc && !IsCertificate(*enc))) return hs::kBadArgument;
    std::optional<ImportedKey> key;
    if (keyPem) {
      key = ImportRsaKey(keyPem, pin);
      if (!key) return hs::kBadArgument;
    }
    const std::string dir = ContainerDir(readerDir, container);
    bool ok = platform::MakePrivateDirs(dir) && WriteBytes(dir + "/flags", std::to_string(flags) + "\n");
    if (ok && key) ok = WriteBytes(dir + "/key.pem", key->pem);
    if (ok && sign) ok = WriteBytes(dir + "/cert2.der", *sign);
    if (ok && enc) ok = WriteBytes(dir + "/cert1.der", *enc);
    if (!ok) return hs::kStorage;
    if (key && publicKey) *publicKey = key->publicKey;
    return hs::kOk;
  });
}

int HSStandInWriteFile(const char* reader, int fileId, const BYTE* data, int length) {
  return Guarded([&] {
    auto content = Part(data, length);
    if (!ValidName(reader) || fileId != hs::kFileSeal || !content) return hs::kBadArgument;
    const std::string dir = ReaderDir(reader);
    if (!LoadReader(dir)) return hs::kNoDevice;
    return WriteBytes(dir + "/file40", *content) ? hs::kOk : hs::kStorage;
  });
}

}  // extern "C"
