#include "devices/softskf/pin.h"

#include <openssl/crypto.h>

namespace softskf {
namespace {

const char* Prefix(ULONG type) { return type == USER_TYPE ? "user." : "admin."; }

std::string WrapContext(ULONG type) { return std::string("softskf token key|") + Prefix(type); }

bool ValidType(ULONG type) { return type == USER_TYPE || type == ADMIN_TYPE; }

bool ValidNewPin(const std::string& pin) { return pin.size() >= kMinPinLength && pin.size() <= kMaxPinLength; }

// Stores the hash of pin and the token key wrapped under it.
bool StorePin(Record& record, ULONG type, const std::string& pin, const Secret& tokenKey) {
  const std::string p = Prefix(type);
  Bytes salt = RandomBytes(16);
  Secret keys = DerivePinKeys(pin, salt, kPinIterations);
  if (salt.empty() || keys.empty()) return false;
  Bytes verifier(keys.bytes().begin(), keys.bytes().begin() + 32);
  Bytes kek(keys.bytes().begin() + 32, keys.bytes().end());
  Bytes wrapped = Seal(kek, tokenKey.bytes(), WrapContext(type));
  OPENSSL_cleanse(kek.data(), kek.size());
  if (wrapped.empty()) return false;
  record.SetHex(p + "salt", salt);
  record.SetNumber(p + "iterations", kPinIterations);
  record.SetHex(p + "verifier", verifier);
  record.SetHex(p + "wrapped", wrapped);
  return true;
}

// Counts the attempt down, checks it, and gives the token key on success.
ULONG CheckPin(Application& app, ULONG type, const std::string& pin, ULONG* retries, Record& record,
               Secret& tokenKey) {
  const std::string p = Prefix(type);
  auto loaded = Record::Load(AppRecordPath(app));
  if (!loaded) return SAR_FILEERR;
  record = *loaded;
  const uint32_t left = record.Number(p + "retries"), max = record.Number(p + "max");
  if (retries) *retries = left;
  if (left == 0) return SAR_PIN_LOCKED;
  record.SetNumber(p + "retries", left - 1);
  if (!record.Save(AppRecordPath(app))) return SAR_WRITEFILEERR;
  Secret keys = DerivePinKeys(pin, record.Hex(p + "salt"), record.Number(p + "iterations"));
  const Bytes verifier = record.Hex(p + "verifier");
  if (keys.empty() || verifier.size() != 32 || CRYPTO_memcmp(keys.bytes().data(), verifier.data(), 32) != 0) {
    if (retries) *retries = left - 1;
    return SAR_PIN_INCORRECT;
  }
  Bytes kek(keys.bytes().begin() + 32, keys.bytes().end());
  auto unwrapped = Unseal(kek, record.Hex(p + "wrapped"), WrapContext(type));
  OPENSSL_cleanse(kek.data(), kek.size());
  if (!unwrapped) return SAR_FAIL;
  tokenKey = std::move(*unwrapped);
  record.SetNumber(p + "retries", max);
  if (!record.Save(AppRecordPath(app))) return SAR_WRITEFILEERR;
  if (retries) *retries = max;
  return SAR_OK;
}

}  // namespace

ULONG InitPins(Record& record, const std::string& adminPin, ULONG adminRetries, const std::string& userPin,
               ULONG userRetries) {
  if (!ValidNewPin(adminPin) || !ValidNewPin(userPin)) return SAR_PIN_LEN_RANGE;
  if (adminRetries == 0 || userRetries == 0 || adminRetries > 15 || userRetries > 15) return SAR_INVALIDPARAMERR;
  Secret tokenKey(RandomBytes(32));
  if (tokenKey.empty()) return SAR_GENRANDERR;
  if (!StorePin(record, ADMIN_TYPE, adminPin, tokenKey) || !StorePin(record, USER_TYPE, userPin, tokenKey)) {
    return SAR_FAIL;
  }
  record.SetNumber("admin.retries", adminRetries);
  record.SetNumber("admin.max", adminRetries);
  record.SetNumber("user.retries", userRetries);
  record.SetNumber("user.max", userRetries);
  return SAR_OK;
}

ULONG VerifyPin(Application& app, ULONG type, const std::string& pin, ULONG* retries) {
  if (!ValidType(type)) return SAR_USER_TYPE_INVALID;
  Record record;
  Secret tokenKey;
  ULONG rv = CheckPin(app, type, pin, retries, record, tokenKey);
  if (rv != SAR_OK) return rv;
  app.tokenKey = std::move(tokenKey);
  (type == USER_TYPE ? app.userLoggedIn : app.adminLoggedIn) = true;
  return SAR_OK;
}

ULONG ChangePin(Application& app, ULONG type, const std::string& oldPin, const std::string& newPin,
                ULONG* retries) {
  if (!ValidType(type)) return SAR_USER_TYPE_INVALID;
  if (!ValidNewPin(newPin)) return SAR_PIN_LEN_RANGE;
  Record record;
  Secret tokenKey;
  ULONG rv = CheckPin(app, type, oldPin, retries, record, tokenKey);
  if (rv != SAR_OK) return rv;
  if (!StorePin(record, type, newPin, tokenKey)) return SAR_FAIL;
  return record.Save(AppRecordPath(app)) ? SAR_OK : SAR_WRITEFILEERR;
}

ULONG PinInfo(const Application& app, ULONG type, ULONG* maxRetries, ULONG* remaining) {
  if (!ValidType(type)) return SAR_USER_TYPE_INVALID;
  auto record = Record::Load(AppRecordPath(app));
  if (!record) return SAR_FILEERR;
  if (maxRetries) *maxRetries = record->Number(std::string(Prefix(type)) + "max");
  if (remaining) *remaining = record->Number(std::string(Prefix(type)) + "retries");
  return SAR_OK;
}

}  // namespace softskf
