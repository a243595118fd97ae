// DES and two-key triple DES in ECB mode with the system's own bit order,
// as the stored seal containers use it.  It differs from FIPS 46 in three
// ways: bits are taken least significant first, S-box outputs are written
// least significant bit first, and the halves are not swapped before the
// final permutation.  Every bit is held as one byte (0 or 1).
#pragma once

#include "platform/win32/types.h"

// The subkeys of one schedule: 16 rounds of 48 bits.
constexpr int kDesSubkeyBits = 16 * 48;

// The key of one DesRun call: 16 key bytes, the schedules of K1 and K2.
struct DesKey {
  BYTE key[16];
  BYTE subkeys1[kDesSubkeyBits];
  BYTE subkeys2[kDesSubkeyBits];
  bool triple;
};

// Enciphers (decrypt 0) or deciphers the whole 8-byte blocks of in into out
// and returns 1; the last len mod 8 bytes of out are left as they are (in
// place, out == in, they stay as in the input).  keyLen up to 8: single DES
// (a short key filled with zeros); over 8: two-key triple DES with K1 the
// first 8 bytes and K2 the next 8 (filled with zeros to 16, bytes beyond 16
// ignored).  0 and nothing written for a NULL pointer, len below 8 or a
// negative keyLen.
int DesRun(BYTE* out, const BYTE* in, int len, const BYTE* key, int keyLen, int decrypt);

// Copies at most 16 key bytes and makes the schedules; triple for keyLen > 8.
void DesSetKey(DesKey& des, const BYTE* key, int keyLen);
// One 8-byte block with one schedule.
void DesBlock(BYTE* out, const BYTE* in, const BYTE* subkeys, bool decrypt);
// The 16 subkeys of one 8-byte key.
void DesMakeSubkeys(BYTE* subkeys, const BYTE* key);
