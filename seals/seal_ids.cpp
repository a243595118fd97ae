#include "seals/seal_ids.h"

#include "platform/win32/time.h"
#include "platform/win32/crt_rand.h"
#include "seals/open_seal.h"
#include "seals/seal_records.h"

DWORD NewSealRecordIdFor(std::span<const BYTE> body) {
  if (body.empty()) return 0;
  for (;;) {
    const auto time = static_cast<DWORD>(platform::UnixTime()) & 0xFFFF;
    const DWORD candidate = time | (static_cast<DWORD>(platform::CrtRand()) << 16);
    if (candidate >= 2 && !FindSealRecord(0, 0, candidate, 0, nullptr, body)) return candidate;
  }
}

DWORD NewSealRecordId() { return NewSealRecordIdFor(g_sealBody); }
