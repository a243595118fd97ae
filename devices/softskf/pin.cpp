#include "devices/softskf/pin.h"

#include <openssl/crypto.h>

namespace softskf {
namespace {

constexpr size_t kSaltLength = 16;
constexpr size_t kVerifierLength = 32;
constexpr size_t kTokenKeyLength = 32;
constexpr size_t kWrappedLength = 12 + kTokenKeyLength + 16;  // nonce, key, tag
constexpr uint32_t kMaxRetries = 15;

const char* Prefix(ULONG type) { return type == USER_TYPE ? "user." : "admin."; }

std::string WrapContext(ULONG type) { return std::string("softskf token key|") + Prefix(type); }

bool ValidType(ULONG type) { return type == USER_TYPE || type == ADMIN_TYPE; }

bool ValidNewPin(std::string_view pin) { return pin.size() >= kMinPinLength && pin.size() <= kMaxPinLength; }

std::optional<Bytes> IntegrityKey(const Application& app) {
  auto device = Record::Load(DeviceRecordPath(app.device->name));
  if (!device) return std::nullopt;
  Bytes key = device->Hex("integrity");
  if (key.size() != 32) return std::nullopt;
  return key;
}

// The MAC binds every line but its own to the device and application names.
Bytes RecordMac(const Bytes& key, const Application& app, Record record) {
  record.Erase("mac");
  return Mac(key, "softskf application|" + app.device->name + "|" + app.name + "\n" + record.Serialized());
}

// Whether one PIN's part of a record has its shape.
bool PinPartWhole(const Record& record, ULONG type) {
  const std::string p = Prefix(type);
  const uint32_t max = record.Number(p + "max");
  const uint32_t left = record.Number(p + "retries", kMaxRetries + 1);
  return max >= 1 && max <= kMaxRetries && left <= max && record.Hex(p + "salt").size() == kSaltLength &&
         record.Hex(p + "verifier").size() == kVerifierLength && record.Hex(p + "wrapped").size() == kWrappedLength;
}

// Stores the verifier of pin and the token key wrapped under it.
bool StorePin(Record& record, ULONG type, std::string_view pin, const Secret& tokenKey) {
  const std::string p = Prefix(type);
  Bytes salt = RandomBytes(kSaltLength);
  Secret keys = DerivePinKeys(pin, salt);
  if (salt.empty() || keys.empty()) return false;
  Bytes verifier(keys.bytes().begin(), keys.bytes().begin() + kVerifierLength);
  Secret kek(Bytes(keys.bytes().begin() + kVerifierLength, keys.bytes().end()));
  Bytes wrapped = Seal(kek.bytes(), tokenKey.bytes(), WrapContext(type));
  if (wrapped.size() != kWrappedLength) return false;
  record.SetHex(p + "salt", salt);
  record.SetHex(p + "verifier", verifier);
  record.SetHex(p + "wrapped", wrapped);
  return true;
}

// Counts the attempt down, checks it, and gives the token key on success.
ULONG CheckPin(Application& app, ULONG type, std::string_view pin, ULONG* retries, Record& record,
               Secret& tokenKey) {
  const std::string p = Prefix(type);
  ULONG rv = LoadAppRecord(app, record);
  if (rv != SAR_OK) return rv;
  const uint32_t left = record.Number(p + "retries"), max = record.Number(p + "max");
  if (retries) *retries = left;
  if (left == 0) return SAR_PIN_LOCKED;
  // The try counts before the check, so that a check cut short counts too.
  record.SetNumber(p + "retries", left - 1);
  if (!SaveAppRecord(app, record)) return SAR_WRITEFILEERR;
  // A failure that is not the PIN's gives the try back.
  auto giveBack = [&](ULONG code) {
    record.SetNumber(p + "retries", left);
    return SaveAppRecord(app, record) ? code : SAR_WRITEFILEERR;
  };
  Secret keys = DerivePinKeys(pin, record.Hex(p + "salt"));
  if (keys.empty()) return giveBack(SAR_FAIL);
  const Bytes verifier = record.Hex(p + "verifier");
  if (CRYPTO_memcmp(keys.bytes().data(), verifier.data(), kVerifierLength) != 0) {
    if (retries) *retries = left - 1;
    return SAR_PIN_INCORRECT;
  }
  Secret kek(Bytes(keys.bytes().begin() + kVerifierLength, keys.bytes().end()));
  auto unwrapped = Unseal(kek.bytes(), record.Hex(p + "wrapped"), WrapContext(type));
  if (!unwrapped || unwrapped->bytes().size() != kTokenKeyLength) return giveBack(SAR_FILEERR);
  tokenKey = std::move(*unwrapped);
  record.SetNumber(p + "retries", max);
  if (!SaveAppRecord(app, record)) return SAR_WRITEFILEERR;
  if (retries) *retries = max;
  return SAR_OK;
}

}  // namespace

ULONG InitPins(Record& record, std::string_view adminPin, ULONG adminRetries, std::string_view userPin,
               ULONG userRetries) {
  if (!ValidNewPin(adminPin) || !ValidNewPin(userPin)) return SAR_PIN_LEN_RANGE;
  if (adminRetries == 0 || userRetries == 0 || adminRetries > kMaxRetries || userRetries > kMaxRetries) {
    return SAR_INVALIDPARAMERR;
  }
  Secret tokenKey(RandomBytes(kTokenKeyLength));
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

ULONG LoadAppRecord(const Application& app, Record& record) {
  auto loaded = Record::Load(AppRecordPath(app));
  auto key = IntegrityKey(app);
  if (!loaded || !key) return SAR_FILEERR;
  const Bytes stored = loaded->Hex("mac");
  const Bytes expected = RecordMac(*key, app, *loaded);
  if (expected.empty() || stored.size() != expected.size() ||
      CRYPTO_memcmp(stored.data(), expected.data(), expected.size()) != 0 || !PinPartWhole(*loaded, USER_TYPE) ||
      !PinPartWhole(*loaded, ADMIN_TYPE)) {
    return SAR_FILEERR;
  }
  record = std::move(*loaded);
  return SAR_OK;
}

bool SaveAppRecord(const Application& app, Record record) {
  auto key = IntegrityKey(app);
  if (!key) return false;
  const Bytes mac = RecordMac(*key, app, record);
  if (mac.empty()) return false;
  record.SetHex("mac", mac);
  return record.Save(AppRecordPath(app));
}

ULONG VerifyPin(Application& app, ULONG type, std::string_view pin, ULONG* retries) {
  if (!ValidType(type)) return SAR_USER_TYPE_INVALID;
  Record record;
  Secret tokenKey;
  ULONG rv = CheckPin(app, type, pin, retries, record, tokenKey);
  if (rv != SAR_OK) return rv;
  app.tokenKey = std::move(tokenKey);
  (type == USER_TYPE ? app.userLoggedIn : app.adminLoggedIn) = true;
  return SAR_OK;
}

ULONG ChangePin(Application& app, ULONG type, std::string_view oldPin, std::string_view newPin, ULONG* retries) {
  if (!ValidType(type)) return SAR_USER_TYPE_INVALID;
  if (!ValidNewPin(newPin)) return SAR_PIN_LEN_RANGE;
  Record record;
  Secret tokenKey;
  ULONG rv = CheckPin(app, type, oldPin, retries, record, tokenKey);
  if (rv != SAR_OK) return rv;
  if (!StorePin(record, type, newPin, tokenKey)) return SAR_FAIL;
  return SaveAppRecord(app, record) ? SAR_OK : SAR_WRITEFILEERR;
}

ULONG PinInfo(const Application& app, ULONG type, ULONG* maxRetries, ULONG* remaining) {
  if (!ValidType(type)) return SAR_USER_TYPE_INVALID;
  Record record;
  ULONG rv = LoadAppRecord(app, record);
  if (rv != SAR_OK) return rv;
  if (maxRetries) *maxRetries = record.Number(std::string(Prefix(type)) + "max");
  if (remaining) *remaining = record.Number(std::string(Prefix(type)) + "retries");
  return SAR_OK;
}

}  // namespace softskf
