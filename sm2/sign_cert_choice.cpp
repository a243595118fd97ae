#include "sm2/sign_cert_choice.h"

#include <cstring>

#include "frame/last_error.h"

int RequireCertificate(const CertRecord* rec) {
  if (rec->strCertBase64[0] != '\0') return 0;
  frame::SetLastError(err::kCertNotFound);
  return -1;
}

int ChooseSigningCertificate(const char* dn, CertRecord* rec) {
  if (dn && *dn) {
    std::memset(rec, 0, sizeof *rec);
    // The silent chooser of the certificate store is wired here once it is in.
  }
  return RequireCertificate(rec);
}
