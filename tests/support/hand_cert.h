// Certificates whose TBSCertificate is built by hand from raw parts (as the
// CAs write that OpenSSL's reader refuses), signed by OpenSSL with SM2.
#pragma once

#include "support/bytes.h"
#include "support/sm2_keys.h"

namespace testsupport {

// A v3 certificate of key's public key: serial content octets as given,
// subject and issuer both the Name DER given, validity 2023-05-07 16:05:09
// to 2033-12-31 16:00:00 UTC, an nsComment extension "hand built".
Bytes HandBuiltCert(const Sm2TestKey& key, const Bytes& serialContent, const Bytes& name);
// The same with the SubjectPublicKeyInfo DER given (signed by key).
Bytes HandBuiltCert(const Sm2TestKey& key, const Bytes& serialContent, const Bytes& name, const Bytes& spki);

}  // namespace testsupport
