#include "rsa/signer_record.h"

#include <cstring>

#include "certs/cert_record.h"

namespace rsa {

void FillSignerRecord(PCCERT_CONTEXT signer, CertRecord* rec) {
  if (!signer || !rec) return;
  std::memset(rec, 0, sizeof *rec);
  FillSignerRecordFromCert(signer, rec);
}

}  // namespace rsa
