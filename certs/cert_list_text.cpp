// GetUselist: every certificate that the library can reach, as one text of
// items joined by "||".
#include <string>
#include <vector>

#include "certs/ca_certs.h"
#include "certs/cert_enum.h"
#include "certs/cert_record.h"
#include "frame/export_args.h"
#include "frame/export_guard.h"
#include "keysign.h"

namespace {

constexpr int kNoCertificate = -102;

std::string ListItem(const CertRecord& rec) {
  return "csp://" + frame::FieldText(rec.strCSPname) + "/MY?CERT_SN=" + frame::FieldText(rec.strCertSN) +
         "&CERT_TYE=" + (rec.certType == 1 ? "Enc" : "Sign") + "&&CERT_ALG_TYE=" + (rec.certAlg == 2 ? "SM2" : "RSA") +
         "&&&" + frame::FieldText(rec.strCertDN);
}

}  // namespace

extern "C" KEYSIGN_API int GetUselist(CString& out) {
  return frame::GuardedOwnResult(kNoCertificate, [&] {
    std::vector<CertRecord> records;
    frame::LeftCode left;
    EnumAllCerts(&records, left);
    left.Store();
    ZEmuCA_GetCertList(&records);
    if (records.empty()) return kNoCertificate;
    // The whole text first, so that the caller's string changes at once.
    std::string text = out.str();
    for (const CertRecord& rec : records) {
      if (!text.empty()) text += "||";
      text += ListItem(rec);
    }
    out = text;
    return 0;
  });
}
