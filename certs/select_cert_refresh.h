// The records that the selection dialog's refresh makes of the current
// user's "MY" store.
#pragma once

#include <optional>
#include <vector>

#include "frame/export_args.h"
#include "keysign/records.h"
#include "platform/cryptoapi/crypt_cert.h"

// The record of a store certificate for a usage filter (0 any, 1
// encryption, 2 signature): CN values for subject and issuer, the e-mail
// attribute, local dates, the provider name (a HaiTai one as the device
// table names it) and the serial of the key device that holds it.
// nullopt when the filter skips the certificate or its Base64 does not fit
// the record.  The device-serial lookup may leave a code.
std::optional<CertRecord> StoreCertRecord(PCCERT_CONTEXT cert, int mode, frame::LeftCode& left);

// The records of the current user's "MY" store in enumeration order, every
// provider, for a usage filter; false when the store does not open.
bool ReadMyStoreForRefresh(int mode, std::vector<CertRecord>& out, frame::LeftCode& left);
