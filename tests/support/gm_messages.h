// GM/T 0010 messages in tests: Base64 of bytes, and a message changed
// through its items, as another writer might send it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "codecs/base64.h"
#include "platform/win32/CString.h"
#include "sm2/gm/gm_asn1.h"
#include "support/bytes.h"

namespace testsupport {

inline std::string Base64(const Bytes& bytes) {
  CBase64Coder coder;
  coder.Encode(bytes.data(), static_cast<DWORD>(bytes.size()));
  return std::string(coder.EncodedText(), coder.EncodedLength());
}

inline Bytes FromBase64(const std::string& text) {
  CBase64Coder coder;
  coder.Decode(text.c_str());
  return Bytes(coder.DecodedData(), coder.DecodedData() + coder.DecodedLength());
}

// The message decoded to its item, changed, and encoded again.
template <typename T>
CString Altered(const CString& message, T* (*d2i)(T**, const unsigned char**, long),
                int (*i2d)(const T*, unsigned char**), void (*free)(T*), const std::function<void(T*)>& change) {
  const Bytes der = FromBase64(message.str());
  const unsigned char* p = der.data();
  T* item = d2i(nullptr, &p, static_cast<long>(der.size()));
  EXPECT_TRUE(item);
  if (!item) return message;
  change(item);
  const Bytes out = gm::EncodeDer(item, i2d);
  free(item);
  return Base64(out).c_str();
}

// A message whose outer SEQUENCE holds an OID and an [0] whose length is
// written in BER's indefinite form (the outer length stays definite): what
// a BER writer sends, which d2i takes and DER does not allow.
Bytes WithIndefiniteInner(const Bytes& der);

}  // namespace testsupport
