// DER built by hand, for structures that OpenSSL's writers will not make.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>

#include "support/bytes.h"

namespace testsupport {

// One TLV with a definite length in its shortest form.
Bytes Tlv(uint8_t tag, const Bytes& content);
Bytes Cat(std::initializer_list<Bytes> parts);
inline Bytes Seq(std::initializer_list<Bytes> parts) { return Tlv(0x30, Cat(parts)); }
inline Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// The DER of a dotted OID.
Bytes OidDer(const std::string& dotted);

// A Name of one attribute per RDN: the attribute's dotted OID and its value's
// whole TLV, in encoded order.
struct NameValue {
  std::string oid;
  Bytes valueTlv;
};
Bytes NameDer(std::initializer_list<NameValue> attrs);

}  // namespace testsupport
