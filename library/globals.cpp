// The process-wide objects, constructed at load in this order and destroyed
// in reverse order after the application object's exit routine.  (The plain
// codes g_lastError and g_certChooseType and the open seal container
// g_sealHeader/g_sealBody are constant-initialized in their owners' files.)
#include "certs/ca_table.h"
#include "frame/settings.h"
#include "keys/device_table.h"
#include "keys/skf_session.h"
#include "library/app.h"
#include "rsa/attached_content.h"

CQOVA_RSA_LibApp g_app;
CString g_hashAlgorithm("SHA1RSA");
CString g_envelopeAlgorithm("DES3CBC");
CString g_attachedSignContent;
CString g_prvKeyDecryptName;
CString g_cachedPinCert;
SecretText g_cachedPin;
std::vector<CaDllEntry> g_caDllTable;
std::vector<DeviceRecord> g_deviceTable;
// At exit it lets its handles and library go without calling into the library.
ProcessSkfSession g_skfSession;

namespace {
// Starts the application object once everything above exists.
platform::AppLifetime g_appLifetime(g_app);
}  // namespace
