/*
 * Base64 text is decoded, parsed by CryptoAPI and copied into the caller's record.
 */
#include "sm2/verify/signer_record.h"

#include <cstring>

#include "certs/cert_record.h"
#include "codecs/base64.h"
#include "platform/cryptoapi/crypt_cert.h"

int FillSignerRecordFromBase64(CString certB64, CertRecord* rec) {
  if (!rec) return -1;
  CBase64Coder coder;
  coder.Decode(certB64.GetString());
  platform::CertContextPtr cert(
      CertCreateCertificateContext(X509_ASN_ENCODING, coder.DecodedData(), coder.DecodedLength()));
  if (!cert) return -1;
  // Clearing waits for a successful parse, which keeps rec untouched on failure.
  std::memset(rec, 0, sizeof *rec);
  FillSignerRecordFromCert(cert.get(), rec);
  return 0;
}
