#include "sm2/Sm2/sm2_cert_key.h"

#include <cstring>

bool ReadCertSm2PublicKey(const BYTE* certDer, DWORD certLen, BYTE x[kSm2CurveBytes], BYTE y[kSm2CurveBytes]) {
  if (!certDer || certLen == 0) return false;
  const unsigned char* p = certDer;
  sm2::X509Ptr cert(d2i_X509(nullptr, &p, static_cast<long>(certLen)));
  if (!cert) return false;
  const ASN1_BIT_STRING* key = X509_get0_pubkey_bitstr(cert.get());
  if (!key || ASN1_STRING_length(key) < 1 + 2 * kSm2CurveBytes) return false;
  const BYTE* bits = ASN1_STRING_get0_data(key);
  std::memcpy(x, bits + 1, kSm2CurveBytes);
  std::memcpy(y, bits + 1 + kSm2CurveBytes, kSm2CurveBytes);
  return true;
}
