#include "sm2/verifier/sm2_cert_key.h"

#include <cstring>

#include "platform/cryptoapi/crypt_cert.h"

bool ReadCertSm2PublicKey(const BYTE* certDer, DWORD certLen, BYTE x[kSm2CurveBytes], BYTE y[kSm2CurveBytes]) {
  if (!certDer || certLen == 0) return false;
  platform::CertContextPtr cert(
      CertCreateCertificateContext(X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, certDer, certLen));
  if (!cert) return false;
  const CRYPT_BIT_BLOB& key = cert->pCertInfo->SubjectPublicKeyInfo.PublicKey;
  if (!key.pbData || key.cbData < 1 + 2 * kSm2CurveBytes) return false;
  std::memcpy(x, key.pbData + 1, kSm2CurveBytes);
  std::memcpy(y, key.pbData + 1 + kSm2CurveBytes, kSm2CurveBytes);
  return true;
}
