/*
 * Turns encoded bytes into a model with the reader chosen by the structure type, then lets Output
 * lay the model out in the caller's buffer or report its size.
 */
#include "platform/cryptoapi/crypt_decode.h"

#include <cstdint>
#include <cstring>

#include "platform/cryptoapi/cert_layout.h"

namespace {

// Small type numbers are not addresses, so strcmp may run just on values above 0xFFFF;
// X509_KEY_USAGE, 14, stops at the first test.
bool IsOid(LPCSTR type, const char* oid) {
  return reinterpret_cast<uintptr_t>(type) > 0xFFFF && std::strcmp(type, oid) == 0;
}

// An empty model, from input that did not parse, fails before *cb is touched.
template <typename Model>
BOOL Output(const std::optional<Model>& model, void* out, DWORD* cb) {
  if (!model) return FALSE;
  return platform::detail::FlatOutput([&](platform::detail::FlatWriter& w) { LayOut(w, *model); }, out, cb);
}

}  // namespace

BOOL CryptDecodeObjectEx(DWORD dwCertEncodingType, LPCSTR lpszStructType, const BYTE* pbEncoded, DWORD cbEncoded,
                         DWORD dwFlags, void* /*pDecodePara*/, void* pvStructInfo, DWORD* pcbStructInfo) {
  using namespace platform::detail;
  if (!(dwCertEncodingType & X509_ASN_ENCODING) || !lpszStructType || !pbEncoded || !pcbStructInfo ||
      (dwFlags & ~CRYPT_DECODE_NOCOPY_FLAG)) {
    return FALSE;
  }
  // Compares the pointer's value, not a text.
  if (lpszStructType == X509_CERT_TO_BE_SIGNED) {
    auto cert = ReadCertificate(pbEncoded, cbEncoded);
    if (!cert) return FALSE;
    return Output(std::optional<CertInfoModel>(std::move(cert->info)), pvStructInfo, pcbStructInfo);
  }
  if (lpszStructType == X509_NAME) return Output(ReadName(pbEncoded, cbEncoded), pvStructInfo, pcbStructInfo);
  if (lpszStructType == X509_KEY_USAGE || lpszStructType == X509_BITS ||
      IsOid(lpszStructType, szOID_KEY_USAGE)) {
    return Output(ReadBitString(pbEncoded, cbEncoded), pvStructInfo, pcbStructInfo);
  }
  return FALSE;
}
