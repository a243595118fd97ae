// RSAEncrypt and RSADecrypt through the HaiTai device library: encryption
// in software with a public-key record, decryption by the key of a
// container on the maker's own key after the user's PIN.
#include <cstring>
#include <string>
#include <vector>

#include "frame/error_codes.h"
#include "frame/export_args.h"
#include "frame/export_guard.h"
#include "platform/os/secret_text.h"
#include "keys/hs_device.h"
#include "keysign.h"
#include "platform/win32/module_state.h"
#include "sm2/session/pin_prompt.h"

namespace {

constexpr int kRsaOutputBytes = 1024;

// A length the library reported for the 1024-byte output.
bool FitsOutput(int length) { return length >= 0 && length <= kRsaOutputBytes; }

// 0, or err::kParam for a record longer than 516 bytes, err::kAsymEncrypt.
int RsaEncrypt(const char* dataB64, const char* keyB64, std::vector<BYTE>& output) {
  const std::vector<uint8_t> record = frame::FromBase64(keyB64);
  if (record.size() > sizeof(HSRsaPublicKey)) return err::kParam;
  HSRsaPublicKey key;
  std::memset(&key, 0, sizeof key);
  if (!record.empty()) std::memcpy(&key, record.data(), record.size());
  const std::vector<uint8_t> data = frame::FromBase64(dataB64);
  output.assign(kRsaOutputBytes, 0);
  int length = kRsaOutputBytes;
  if (hs::RSAEncryptSoft(key, 0, frame::DataOf(data), static_cast<int>(data.size()), output.data(), &length) !=
          hs::kOk ||
      !FitsOutput(length)) {
    return err::kAsymEncrypt;
  }
  output.resize(static_cast<size_t>(length));
  return 0;
}

// The first reader whose key is present, or else the empty name that ends
// the list.
std::string PresentReader(const std::vector<std::string>& readers) {
  for (const std::string& reader : readers) {
    int state = 0;
    if (hs::GetDevState(reader.c_str(), &state) == hs::kOk && state == hs::kStatePresent) return reader;
  }
  return std::string();
}

// The first container whose flags mark its key as the decrypting one; ""
// when there is none.
std::string DecryptingContainer(const hs::Connection& device, const std::vector<std::string>& containers) {
  for (const std::string& name : containers) {
    int flags = 0;
    if (hs::GetContainerParam(device.get(), name.c_str(), &flags) == hs::kOk &&
        (flags & hs::kContainerDecrypt) == hs::kContainerDecrypt) {
      return name;
    }
  }
  return std::string();
}

// The whole road on the key, in one transaction: 0 or the code.  The
// transaction is ended and the key disconnected on every path.
int RsaDecrypt(const char* cipherB64, std::vector<BYTE>& output) {
  std::vector<std::string> readers;
  if (!hs::ReaderNames(readers)) return err::kEnumDevice;
  const hs::Connection device(PresentReader(readers).c_str());
  if (!device) return err::kConnectDevice;
  const hs::Transaction transaction(device);
  if (!transaction.begun()) return err::kExclusiveDevice;
  std::vector<std::string> containers;
  if (!hs::ContainerNames(device, containers)) return err::kEnumContainer;
  const std::string container = DecryptingContainer(device, containers);
  if (container.empty()) return err::kCertNotFound;
  {
    SecretText pin;
    int retries = 0;
    if (!AskPinInDialog(pin) || hs::VerifyUserPin(device.get(), pin.c_str(), &retries) != hs::kOk) {
      return err::kVerifyPin;
    }
  }
  const std::vector<uint8_t> cipher = frame::FromBase64(cipherB64);
  output.assign(kRsaOutputBytes, 0);
  int length = kRsaOutputBytes;
  if (hs::RSADecrypt(device.get(), container.c_str(), hs::kKeyExchange, 0, frame::DataOf(cipher),
                     static_cast<int>(cipher.size()), output.data(), &length) != hs::kOk ||
      !FitsOutput(length)) {
    return err::kAsymDecrypt;
  }
  output.resize(static_cast<size_t>(length));
  return 0;
}

}  // namespace

extern "C" KEYSIGN_API void RSAEncrypt(const char* dataB64, const char* keyB64, CString& out) {
  frame::GuardedExport([&] {
    std::vector<BYTE> output;
    if (int code = RsaEncrypt(dataB64, keyB64, output)) return frame::StoreCode(code);
    out = frame::ToBase64(output.data(), output.size());
  });
}

extern "C" KEYSIGN_API void RSADecrypt(const char* cipherB64, CString& out) {
  frame::GuardedExport([&] {
    // The PIN dialog is one of the library's resources.
    platform::ModuleStateGuard state;
    std::vector<BYTE> output;
    if (int code = RsaDecrypt(cipherB64, output)) return frame::StoreCode(code);
    out = frame::ToBase64(output.data(), output.size());
  });
}
