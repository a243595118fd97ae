// The caller's record of a verified signer.
#pragma once

#include "keysign/records.h"
#include "platform/cryptoapi/crypt_cert.h"

namespace rsa {

// Zero-fills rec and fills it from the signer's certificate: CN of subject
// and issuer, serial, e-mail, Base64, local dates, key provider name.
void FillSignerRecord(PCCERT_CONTEXT signer, CertRecord* rec);

}  // namespace rsa
