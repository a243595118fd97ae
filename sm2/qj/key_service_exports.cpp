// QJ_Signbyhash, QJ_VerifyPin, QJ_ChangePin and QJ_Hash: services of a key
// that the caller names completely, each a whole session of its own.  The
// results are the exports' own; the last-error code stays as it was.
#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "frame/export_args.h"
#include "frame/export_guard.h"
#include "keys/named_key_session.h"
#include "keys/session_digest.h"
#include "keysign.h"
#include "platform/os/secret_text.h"

namespace {

constexpr size_t kSm3DigestBytes = 32;

// 0 when the key accepted the PIN; else the tries it reports left, or -1
// when it reports none (a locked PIN among them).
int PinResult(ULONG rv, ULONG retries) {
  if (rv == SAR_OK) return 0;
  if (retries == 0) return -1;
  return static_cast<int>(std::min<ULONG>(retries, INT_MAX));
}

// The Base64 text of bytes with its NUL, into a caller's buffer that holds
// it by the interface's contract.
void CopyOut(const void* data, size_t length, char* out) {
  const std::string text = frame::ToBase64(data, length);
  std::memcpy(out, text.c_str(), text.size() + 1);
}

}  // namespace

extern "C" KEYSIGN_API int QJ_Signbyhash(const char* dllPath, const char* devName, const char* appName,
                                         const char* conName, const char* pin, const char* hashB64, char* out) {
  return frame::GuardedOwnResult(-1, [&] {
    if (!conName || !out) return -1;
    std::vector<uint8_t> digest = frame::FromBase64(hashB64);
    if (digest.empty()) return -1;
    NamedKeySession key;
    if (!key.Open(dllPath, devName, appName, conName, {SkfFn::SKF_VerifyPIN})) return -1;
    SecretText userPin(frame::Text(pin));
    ULONG retries = 0;
    if (key.fn().SKF_VerifyPIN(key.application.get(), USER_TYPE, SkfText(userPin.str()), &retries) != SAR_OK) {
      return -2;
    }
    ECCSIGNATUREBLOB signature;
    std::memset(&signature, 0, sizeof signature);
    if (key.fn().SKF_ECCSignData(key.container.get(), digest.data(), static_cast<ULONG>(digest.size()),
                                 &signature) != SAR_OK) {
      return -3;
    }
    CopyOut(&signature, sizeof signature, out);
    return 0;
  });
}

extern "C" KEYSIGN_API int QJ_VerifyPin(const char* dllPath, const char* devName, const char* appName,
                                        const char* conName, const char* pin) {
  return frame::GuardedOwnResult(-1, [&] {
    NamedKeySession key;
    if (!conName || !key.Open(dllPath, devName, appName, conName, {SkfFn::SKF_VerifyPIN})) return -1;
    SecretText userPin(frame::Text(pin));
    ULONG retries = 0;
    const ULONG rv = key.fn().SKF_VerifyPIN(key.application.get(), USER_TYPE, SkfText(userPin.str()), &retries);
    return PinResult(rv, retries);
  });
}

extern "C" KEYSIGN_API int QJ_ChangePin(const char* dllPath, const char* devName, const char* appName,
                                        const char* conName, const char* oldPin, const char* newPin) {
  return frame::GuardedOwnResult(-1, [&] {
    NamedKeySession key;
    if (!conName || !key.Open(dllPath, devName, appName, conName, {SkfFn::SKF_ChangePIN})) return -1;
    SecretText before(frame::Text(oldPin)), after(frame::Text(newPin));
    ULONG retries = 0;
    const ULONG rv = key.fn().SKF_ChangePIN(key.application.get(), USER_TYPE, SkfText(before.str()),
                                            SkfText(after.str()), &retries);
    return PinResult(rv, retries);
  });
}

extern "C" KEYSIGN_API int QJ_Hash(const char* dllPath, const char* devName, const char* appName,
                                   const char* conName, const char* dataB64, char* out) {
  return frame::GuardedOwnResult(-1, [&] {
    if (!conName || !out) return -1;
    NamedKeySession key;
    if (!key.Open(dllPath, devName, appName, conName, {})) return -1;
    key.signKeyFlag = TRUE;
    const std::vector<uint8_t> data = frame::FromBase64(dataB64);
    std::vector<BYTE> digest;
    // out holds the text of an SM3 digest only.
    if (SkfSessionDigest(key, frame::DataOf(data), static_cast<ULONG>(data.size()), HashChoice::kSm3, digest) != 0 ||
        digest.size() != kSm3DigestBytes) {
      return -2;
    }
    CopyOut(digest.data(), digest.size(), out);
    return 0;
  });
}
