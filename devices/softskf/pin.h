// The PINs of an application: a salted slow hash each, and the token key
// wrapped under a key derived from each PIN.
#pragma once

#include <string>

#include "devices/softskf/token.h"

namespace softskf {

constexpr size_t kMinPinLength = 6;
constexpr size_t kMaxPinLength = 32;
constexpr uint32_t kPinIterations = 50000;

// Writes fresh PIN records and a new token key into record.
ULONG InitPins(Record& record, const std::string& adminPin, ULONG adminRetries, const std::string& userPin,
               ULONG userRetries);

// Checks a PIN, counting a wrong one down in the stored record before the
// check; on success the application holds the token key.
ULONG VerifyPin(Application& app, ULONG type, const std::string& pin, ULONG* retries);

// Checks the old PIN as VerifyPin does, then re-wraps the token key under the new one.
ULONG ChangePin(Application& app, ULONG type, const std::string& oldPin, const std::string& newPin,
                ULONG* retries);

ULONG PinInfo(const Application& app, ULONG type, ULONG* maxRetries, ULONG* remaining);

}  // namespace softskf
