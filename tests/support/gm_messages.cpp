/*
 * Copies a message byte for byte, except that the [0] field's length becomes 80 and 00 00 closes
 * it.
 */
#include "support/gm_messages.h"

#include "support/der_build.h"

namespace testsupport {
namespace {

// Tag and length octets together: a length written 82 01 2C gives 2 + 2 = 4.
size_t HeaderSize(const Bytes& der, size_t at) { return der[at + 1] < 0x80 ? 2 : 2 + (der[at + 1] & 0x7F); }

}  // namespace

Bytes WithIndefiniteInner(const Bytes& der) {
  const size_t oid = HeaderSize(der, 0);
  const size_t inner = oid + HeaderSize(der, oid) + der[oid + 1];
  Bytes explicitField = {der[inner], 0x80};
  explicitField.insert(explicitField.end(), der.begin() + static_cast<long>(inner + HeaderSize(der, inner)), der.end());
  explicitField.insert(explicitField.end(), {0x00, 0x00});
  return Tlv(der[0], Cat({Bytes(der.begin() + static_cast<long>(oid), der.begin() + static_cast<long>(inner)),
                          explicitField}));
}

}  // namespace testsupport
