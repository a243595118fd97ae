// The PINs of an application: a scrypt verifier each, the token key wrapped
// under a key derived from each PIN, and the retry counters and limits.  The
// application record carries a MAC under the device's integrity key, so an
// edited or cut record reads as damaged (SAR_FILEERR) and costs no try.
// Callers hold the token lock around every function that writes.
#pragma once

#include <string_view>

#include "devices/softskf/token.h"

namespace softskf {

constexpr size_t kMinPinLength = 6;
constexpr size_t kMaxPinLength = 32;

// Writes fresh PIN records and a new token key into record.
ULONG InitPins(Record& record, std::string_view adminPin, ULONG adminRetries, std::string_view userPin,
               ULONG userRetries);

// The application's record when it is whole and unedited; SAR_FILEERR otherwise.
ULONG LoadAppRecord(const Application& app, Record& record);
// Stores the record with its MAC; false when it cannot.
bool SaveAppRecord(const Application& app, Record record);

// Checks a PIN, counting a wrong one down in the stored record before the
// check; on success the application holds the token key.
ULONG VerifyPin(Application& app, ULONG type, std::string_view pin, ULONG* retries);

// Checks the old PIN as VerifyPin does, then re-wraps the token key under the new one.
ULONG ChangePin(Application& app, ULONG type, std::string_view oldPin, std::string_view newPin, ULONG* retries);

ULONG PinInfo(const Application& app, ULONG type, ULONG* maxRetries, ULONG* remaining);

}  // namespace softskf
