#include "platform/openssl/der_tlv.h"

#include <openssl/asn1.h>
#include <openssl/err.h>

#include <climits>

namespace platform {

std::optional<std::span<const BYTE>> DerContent(std::span<const BYTE> der) {
  if (der.empty() || der.size() > static_cast<size_t>(LONG_MAX)) return std::nullopt;
  const unsigned char* p = der.data();
  long len = 0;
  int tag = 0;
  int cls = 0;
  const int rc = ASN1_get_object(&p, &len, &tag, &cls, static_cast<long>(der.size()));
  if ((rc & 0x80) || rc == 0x21) {  // error, or indefinite length
    ERR_clear_error();
    return std::nullopt;
  }
  return std::span<const BYTE>(p, static_cast<size_t>(len));
}

}  // namespace platform
