#include "platform/openssl/ossl.h"

#include <openssl/objects.h>

namespace platform {

std::optional<std::string> OidText(const ASN1_OBJECT* obj) {
  char text[128];
  const int n = OBJ_obj2txt(text, sizeof text, obj, 1);
  if (n <= 0 || n >= static_cast<int>(sizeof text)) return std::nullopt;
  return std::string(text, static_cast<size_t>(n));
}

std::optional<std::vector<uint8_t>> Pkcs7Der(PKCS7* p7) {
  const int len = i2d_PKCS7(p7, nullptr);
  if (len <= 0) return std::nullopt;
  std::vector<uint8_t> out(static_cast<size_t>(len));
  unsigned char* p = out.data();
  if (i2d_PKCS7(p7, &p) != len) return std::nullopt;
  return out;
}

}  // namespace platform
