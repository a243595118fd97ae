/*
 * Builds DER from the inside out: each helper returns a finished encoding that the next one wraps,
 * so a length is always taken from complete content.
 */
#include "support/der_build.h"

#include <openssl/objects.h>

#include <stdexcept>

#include "platform/openssl/ossl_ptr.h"

namespace testsupport {

Bytes Tlv(uint8_t tag, const Bytes& content) {
  Bytes out{tag};
  const size_t n = content.size();
  if (n < 0x80) {
    out.push_back(static_cast<uint8_t>(n));
  } else {
    // Long form: a count byte, then the length with its highest byte first, so 300 octets give 82
    // 01 2C.
    Bytes len;
    for (size_t v = n; v; v >>= 8) len.insert(len.begin(), static_cast<uint8_t>(v & 0xFF));
    out.push_back(static_cast<uint8_t>(0x80 | len.size()));
    out.insert(out.end(), len.begin(), len.end());
  }
  out.insert(out.end(), content.begin(), content.end());
  return out;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

Bytes OidDer(const std::string& dotted) {
  platform::Asn1ObjPtr obj(OBJ_txt2obj(dotted.c_str(), 1));
  if (!obj) throw std::runtime_error("der_build: OID " + dotted);
  // The first call only measures; the second writes and moves p past the end, hence the separate
  // pointer.
  const int n = i2d_ASN1_OBJECT(obj.get(), nullptr);
  Bytes out(static_cast<size_t>(n));
  unsigned char* p = out.data();
  i2d_ASN1_OBJECT(obj.get(), &p);
  return out;
}

Bytes NameDer(std::initializer_list<NameValue> attrs) {
  Bytes rdns;
  for (const NameValue& a : attrs) {
    const Bytes rdn = Tlv(0x31, Seq({OidDer(a.oid), a.valueTlv}));
    rdns.insert(rdns.end(), rdn.begin(), rdn.end());
  }
  return Tlv(0x30, rdns);
}

}  // namespace testsupport
