#include "sm2/session/sign_cert_choice.h"

#include <cstring>

#include "certs/cert_choice.h"
#include "frame/error_codes.h"

int ChooseSigningCertificate(const char* dn, CertRecord* rec) {
  if (dn && *dn) {
    std::memset(rec, 0, sizeof *rec);
    // Its result is not looked at: the record tells.
    ChooseCertForCall("SC", dn, "", "SM2", rec);
  }
  return rec->strCertBase64[0] != '\0' ? 0 : err::kCertNotFound;
}
