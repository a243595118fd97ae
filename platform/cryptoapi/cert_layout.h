// CryptoAPI structures laid out from the models of x509_reader.h.  Private
// to platform/.
#pragma once

#include "platform/cryptoapi/crypt_types.h"
#include "platform/cryptoapi/flat_layout.h"
#include "platform/openssl/x509_reader.h"

namespace platform::detail {

CERT_INFO* LayOut(FlatWriter& w, const CertInfoModel& info);
CERT_NAME_INFO* LayOut(FlatWriter& w, const NameModel& name);
CRYPT_BIT_BLOB* LayOut(FlatWriter& w, const BitsModel& bits);

}  // namespace platform::detail
