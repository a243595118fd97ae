// MD5 (RFC 1321): CMd5 for a digest over several pieces, Md5Digest for one
// buffer.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"

class CMd5 {
 public:
  CMd5() { Init(); }

  void Init();
  void Update(const BYTE* data, unsigned len);
  // Writes the digest and starts over: the object is ready for a new digest.
  void Final(BYTE digest[16]);

 private:
  uint32_t m_state[4];
  uint32_t m_count[2];  // message length in bits, low word first
  BYTE m_buffer[64];
  BYTE m_padding[64];
};

// MD5 of len bytes of data into out; always 0.
int Md5Digest(BYTE out[16], const BYTE* data, unsigned len);
