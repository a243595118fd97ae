// Provisioning of the stand-in HaiTai keys (used by "keysign hs"); these
// functions are the stand-in's own, not part of the maker's interface.
#pragma once

#include "keys/abi/hs_api.h"

extern "C" {
// Makes a fresh key in a reader, replacing what the reader held: its state
// (0x20: present), the user PIN with its retry count, the DSN text (may be
// empty) and the 8-byte serial (NULL: random).
HS_EXPORT int HSStandInInitReader(const char* reader, int state, const char* pin, int retries, const char* dsn,
                                  const BYTE* serial);

// Creates or updates a container: its flags, and each part given (not NULL):
// the RSA private key (PEM text, stored encrypted under the PIN; its public
// key record is written to publicKey when that is not NULL) and the DER
// signing and encryption certificates.  The PIN must be the reader's.
HS_EXPORT int HSStandInImportContainer(const char* reader, const char* container, int flags, const char* pin,
                                       const char* keyPem, const BYTE* signCert, int signCertLength,
                                       const BYTE* encCert, int encCertLength, HSRsaPublicKey* publicKey);

// Replaces the whole content of a device file (only 0x40 exists).
HS_EXPORT int HSStandInWriteFile(const char* reader, int fileId, const BYTE* data, int length);

// For tests: the connections open in this process, and the transactions
// begun and not ended (a disconnection does not end one).
HS_EXPORT int HSStandInOpenCounts(int* connections, int* transactions);
}
