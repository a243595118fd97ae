// SetAlgorithm: the two algorithm names, stored as given.
#include "frame/settings.h"

#include "frame/export_guard.h"
#include "keysign.h"

bool Sm2DigestIsSha1() { return g_hashAlgorithm == "SHA1SM2"; }

extern "C" KEYSIGN_API int SetAlgorithm(const char* hashAlg, const char* envelopeAlg) {
  return frame::GuardedOwnResult(0, [&] {
    g_hashAlgorithm = hashAlg;
    g_envelopeAlgorithm = envelopeAlg;
    return 0;
  });
}
