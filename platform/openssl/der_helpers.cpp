#include "platform/openssl/der_helpers.h"

#include <openssl/objects.h>

namespace platform {

std::optional<std::string> OidText(const ASN1_OBJECT* obj) {
  if (!obj) return std::nullopt;
  const int n = OBJ_obj2txt(nullptr, 0, obj, 1);
  if (n <= 0) return std::nullopt;
  std::string text(static_cast<size_t>(n) + 1, '\0');
  OBJ_obj2txt(text.data(), n + 1, obj, 1);
  text.resize(static_cast<size_t>(n));
  return text;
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
