#include "platform/openssl/der_helpers.h"

#include <openssl/objects.h>

#include <climits>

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

CmsPtr ReadContentInfo(std::span<const uint8_t> der, OSSL_LIB_CTX* libctx) {
  if (der.empty() || der.size() > static_cast<size_t>(LONG_MAX)) return nullptr;
  // Read into an object made with the context, so that it keeps it.
  CMS_ContentInfo* cms = CMS_ContentInfo_new_ex(libctx, nullptr);
  if (!cms) return nullptr;
  const unsigned char* p = der.data();
  CmsPtr read(d2i_CMS_ContentInfo(&cms, &p, static_cast<long>(der.size())));  // frees cms on failure
  if (!read || p != der.data() + der.size()) return nullptr;
  return read;
}

}  // namespace platform
