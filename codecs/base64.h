// CBase64Coder: the one Base64 coder of the system.  Standard alphabet, "="
// padding, no line breaks.  The decoder is lenient: it drops layout
// characters and decodes every group of four by a fixed bit rule, never
// failing; callers judge the result.
#pragma once

#include <cstddef>
#include <memory>

#include "platform/win32/types.h"

namespace base64 {
struct Kernels;
struct FreeBuffer {
  void operator()(void* p) const;
};
}  // namespace base64

class CBase64Coder {
 public:
  CBase64Coder();  // the fastest work loops this processor runs
  explicit CBase64Coder(const base64::Kernels& kernels);
  virtual ~CBase64Coder() = default;
  CBase64Coder(const CBase64Coder&) = delete;
  CBase64Coder& operator=(const CBase64Coder&) = delete;

  void Encode(const BYTE* data, DWORD len);
  void Decode(const BYTE* text, DWORD len);
  void Decode(const char* text);

  BYTE* DecodedData() const { return m_pDecoded ? m_pDecoded.get() : EmptyBytes(); }
  DWORD DecodedLength() const { return m_nDecodedLength; }
  char* EncodedText() const { return m_pEncoded ? m_pEncoded.get() : EmptyText(); }
  DWORD EncodedLength() const { return m_nEncodedLength; }

 private:
  static BYTE* EmptyBytes();
  static char* EmptyText();

  bool Owns(const BYTE* p, size_t len) const;
  void AllocEncoded(size_t n);
  void AllocDecoded(size_t n);
  void ZeroEncodedTail();
  void ZeroDecodedTail();

  const base64::Kernels& m_kernels;
  std::unique_ptr<BYTE[], base64::FreeBuffer> m_pDecoded;
  std::unique_ptr<char[], base64::FreeBuffer> m_pEncoded;
  size_t m_nDecodedCapacity = 0;
  size_t m_nEncodedCapacity = 0;
  // Every byte from these up to the capacity is zero.
  size_t m_nDecodedDirty = 0;
  size_t m_nEncodedDirty = 0;
  DWORD m_nDecodedLength = 0;
  DWORD m_nEncodedLength = 0;
};
