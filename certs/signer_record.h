// The caller's record of a verified signer, for the RSA and the GM/T 0010
// verifying exports alike.
#pragma once

#include <cstdint>
#include <vector>

#include "keysign/records.h"
#include "platform/cryptoapi/crypt_cert.h"

// Zero-fills rec and fills it from the signer's certificate: key-usage
// class, algorithm (2 for an SM2-with-SM3 certificate, else 1), the common
// names of subject and issuer, serial number, e-mail, Base64 text, local
// validity dates and the key-provider name; strDevKeyID stays empty.
// Nothing happens without a certificate or a record.
void FillSignerRecord(PCCERT_CONTEXT signer, CertRecord* rec);

// The same from the certificate's DER.  0, or -1 with rec untouched when
// the bytes are no certificate.
int FillSignerRecordFromDer(const std::vector<uint8_t>& der, CertRecord* rec);
