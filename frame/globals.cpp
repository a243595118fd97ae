// The process-wide objects, constructed at load in this order and destroyed
// in reverse order after the application object's exit routine.
#include "frame/globals.h"

#include "frame/app.h"

CQOVA_RSA_LibApp g_app;
CString g_hashAlgorithm("SHA1RSA");
CString g_envelopeAlgorithm("DES3CBC");
CString g_attachedSignContent;
CString g_prvKeyDecryptName;
CString g_cachedPinCert;
SecretText g_cachedPin;
std::vector<CaDllEntry> g_caDllTable;
std::vector<DeviceRecord> g_deviceTable;

namespace {
// Starts the application object once everything above exists.
platform::AppLifetime g_appLifetime(g_app);
}  // namespace
