#include "certs/decoded_object.h"

#include <new>

DecodeStatus DecodeObjectInto(LPCSTR structType, const BYTE* data, DWORD len,
                              std::unique_ptr<std::max_align_t[]>& out) {
  constexpr DWORD kEncoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;
  DWORD size = 0;
  if (!CryptDecodeObjectEx(kEncoding, structType, data, len, CRYPT_DECODE_NOCOPY_FLAG, nullptr, nullptr, &size) ||
      size == 0) {
    return DecodeStatus::kSizeFailed;
  }
  const size_t units = (size + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t);
  out.reset(new (std::nothrow) std::max_align_t[units]);
  if (!out) return DecodeStatus::kNoMemory;
  if (!CryptDecodeObjectEx(kEncoding, structType, data, len, CRYPT_DECODE_NOCOPY_FLAG, nullptr, out.get(), &size)) {
    out.reset();
    return DecodeStatus::kDecodeFailed;
  }
  return DecodeStatus::kOk;
}
