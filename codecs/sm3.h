// SM3 (GM/T 0004).  CSm3 holds no data: every CSm3 works on one process-wide
// state, so only one SM3 digest is in progress at a time and Init restarts
// whatever digest was running.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"

class CSm3 {
 public:
  void Init();
  void Update(const BYTE* data, unsigned len);
  // Pads, compresses the last block and writes the 8 result words; the state
  // is not reset.
  void Final(uint32_t out[8]);
  // Final, as 32 bytes (each word most significant byte first).
  void Digest(BYTE out[32]);
};

// The compression function: out = CF(v, block).  Always 1.
int Sm3Compress(const uint32_t v[8], const BYTE block[64], uint32_t out[8]);
