// Process-wide objects that live from load to unload.
#pragma once

#include <vector>

#include "platform/secret_text.h"
#include "keysign/records.h"
#include "platform/CString.h"

extern CString g_hashAlgorithm;        // hash and signature algorithm name
extern CString g_envelopeAlgorithm;    // symmetric algorithm of the RSA envelopes
extern CString g_attachedSignContent;  // content of the last attached-signature verification
extern CString g_prvKeyDecryptName;    // private-key decryption export of the chosen key library
extern CString g_cachedPinCert;        // certificate the cached PIN was accepted for
extern SecretText g_cachedPin;         // cached user PIN (wiped when replaced or unloaded)
extern std::vector<CaDllEntry> g_caDllTable;
extern std::vector<DeviceRecord> g_deviceTable;
