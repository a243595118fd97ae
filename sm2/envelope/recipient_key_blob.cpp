/*
 * Turns a Base64 certificate into the key blob by decoding it, letting CryptoAPI parse the DER and
 * copying the two coordinates of the public key. All refusals share one code, and blob is written
 * only after the last check, so a refused certificate leaves it unchanged.
 */
#include "sm2/envelope/recipient_key_blob.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "codecs/gm_oids.h"
#include "frame/error_codes.h"
#include "frame/export_args.h"
#include "platform/cryptoapi/crypt_cert.h"

namespace {

constexpr size_t kCoordinate = 32;
constexpr size_t kPointSize = 1 + 2 * kCoordinate;
constexpr BYTE kUncompressed = 0x04;

bool IsSm2KeyAlgorithm(const char* oid) {
  return oid && (std::string_view(oid) == gm::kOidEcPublicKey || std::string_view(oid) == gm::kOidSm2Key);
}

}  // namespace

int RecipientKeyBlob(const char* certB64, ECCPUBLICKEYBLOB& blob) {
  const std::vector<uint8_t> der = frame::FromBase64(certB64);
  if (der.empty()) return err::kFromBase64;
  platform::CertContextPtr cert(CertCreateCertificateContext(X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, der.data(),
                                                             static_cast<DWORD>(der.size())));
  if (!cert) return err::kFromBase64;
  const CERT_PUBLIC_KEY_INFO& info = cert->pCertInfo->SubjectPublicKeyInfo;
  const CRYPT_BIT_BLOB& key = info.PublicKey;
  // The length is compared before the first byte is read, so an empty key is never dereferenced.
  if (!IsSm2KeyAlgorithm(info.Algorithm.pszObjId) || key.cbData != kPointSize || !key.pbData ||
      key.pbData[0] != kUncompressed) {
    return err::kFromBase64;
  }
  std::memset(&blob, 0, sizeof blob);
  blob.BitLen = 8 * kCoordinate;
  // Right-aligned: in a 64-byte field the offset is 64 - 32 = 32, so x fills bytes 32 to 63 and
  // the zeros before it do not alter the big-endian number.
  std::memcpy(blob.XCoordinate + sizeof blob.XCoordinate - kCoordinate, key.pbData + 1, kCoordinate);
  std::memcpy(blob.YCoordinate + sizeof blob.YCoordinate - kCoordinate, key.pbData + 1 + kCoordinate, kCoordinate);
  return 0;
}
