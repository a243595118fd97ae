// A minimal SKF library for the tests of the key-presence search: only
// SKF_EnumDev, answering as PRESENCE_KIND says (0: no key, 1: one key,
// 2: a failing call that still reports a size).
#include "certs/skf_types.h"

extern "C" __attribute__((visibility("default"))) ULONG SKF_EnumDev(BOOL, LPSTR list, ULONG* size) {
#if PRESENCE_KIND == 1
  static const char kNames[] = "KEY1\0";
#else
  static const char kNames[] = "";
#endif
  if (!size) return SAR_INVALIDPARAMERR;
  const ULONG needed = PRESENCE_KIND == 2 ? 16 : sizeof kNames;
  if (PRESENCE_KIND == 2) {
    *size = needed;
    return SAR_FAIL;
  }
  if (list && *size >= needed) {
    for (ULONG i = 0; i < needed; ++i) list[i] = kNames[i];
  }
  *size = needed;
  return SAR_OK;
}
