// CBase64Coder: the one Base64 coder of the system.  Standard alphabet, "="
// padding, no line breaks.  The decoder is lenient: it drops layout
// characters and decodes every group of four by a fixed bit rule, never
// failing; callers judge the result.
#pragma once

#include <memory>

#include "platform/win32/types.h"

class CBase64Coder {
 public:
  CBase64Coder() = default;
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

  void AllocEncoded(size_t n);
  void AllocDecoded(size_t n);
  void SetEncoded(const BYTE* text, DWORD n);
  void SetDecoded(const BYTE* data, DWORD n);
  void ZeroEncodedTail();
  void ZeroDecodedTail();

  std::unique_ptr<BYTE[]> m_pDecoded;
  std::unique_ptr<char[]> m_pEncoded;
  size_t m_nDecodedCapacity = 0;
  size_t m_nEncodedCapacity = 0;
  DWORD m_nDecodedLength = 0;
  DWORD m_nEncodedLength = 0;
};
