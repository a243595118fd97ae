// The Base64 text of a DER SEQUENCE of any bytes, its length in the short
// or the long form as the bytes need: a message text as the envelope file
// readers find their ends.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "codecs/base64.h"

inline std::string SequenceText(const unsigned char* content, size_t n) {
  std::vector<unsigned char> der = {0x30};
  if (n < 0x80) {
    der.push_back(static_cast<unsigned char>(n));
  } else {
    std::vector<unsigned char> octets;
    for (size_t v = n; v; v >>= 8) octets.insert(octets.begin(), static_cast<unsigned char>(v));
    der.push_back(static_cast<unsigned char>(0x80 | octets.size()));
    der.insert(der.end(), octets.begin(), octets.end());
  }
  der.insert(der.end(), content, content + n);
  CBase64Coder coder;
  coder.Encode(der.data(), static_cast<DWORD>(der.size()));
  return std::string(coder.EncodedText(), coder.EncodedLength());
}
