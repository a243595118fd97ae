/*
 * Implements provider contexts as small heap records: acquiring allocates one and hands out its
 * address as the HCRYPTPROV, and releasing deletes it. Random bytes come from OpenSSL, with the
 * context checked only for null. One process-wide fault setting can make acquiring or generating
 * fail for tests.
 */
#include "platform/crypt_provider.h"

#include <openssl/rand.h>

#include <climits>
#include <string>

namespace {

struct ProviderContext {
  std::string container;
  DWORD type;
};

platform::testing::ProviderFault g_fault = platform::testing::ProviderFault::None;

}  // namespace

namespace platform::testing {
void SetProviderFault(ProviderFault fault) { g_fault = fault; }
}  // namespace platform::testing

BOOL CryptAcquireContextA(HCRYPTPROV* prov, const char* container, const char* /*provider*/, DWORD provType,
                          DWORD /*flags*/) {
  if (!prov || g_fault == platform::testing::ProviderFault::AcquireFails) return FALSE;
  auto* ctx = new ProviderContext{container ? container : "", provType};
  *prov = reinterpret_cast<HCRYPTPROV>(ctx);
  return TRUE;
}

BOOL CryptReleaseContext(HCRYPTPROV prov, DWORD /*flags*/) {
  if (!prov) return FALSE;
  delete reinterpret_cast<ProviderContext*>(prov);
  return TRUE;
}

BOOL CryptGenRandom(HCRYPTPROV prov, DWORD len, BYTE* buffer) {
  if (!prov || g_fault == platform::testing::ProviderFault::GenRandomFails) return FALSE;
  if (len == 0) return TRUE;
  // RAND_bytes takes its length as an int, so a larger DWORD would not survive the cast below.
  if (!buffer || len > static_cast<DWORD>(INT_MAX)) return FALSE;
  return RAND_bytes(buffer, static_cast<int>(len)) == 1 ? TRUE : FALSE;
}
