// GetCertInfo: one field of the certificate of a caller's record, or of a
// Base64 certificate.
#include "certs/cert_info.h"

#include "certs/cert_decode.h"
#include "certs/cert_fields.h"
#include "certs/cert_names.h"
#include "certs/cert_record.h"
#include "frame/export_args.h"
#include "frame/export_guard.h"
#include "keysign.h"

namespace {

// The field into out; a code left when the certificate does not decode, the
// extension is missing or the type is unknown.  Without a record the
// serial is read from the certificate and its fields (types 4 and 9) are
// empty.
void CertInfoOf(int infoType, const char* oid, const CString& certB64, const CertRecord* rec, CString& out,
                frame::LeftCode& left) {
  auto decoded = DecodeCertInfoFromBase64(certB64, left);
  if (!decoded) return;
  const CERT_INFO* info = decoded.get();
  switch (infoType) {
    case 0:
      SubjectDnText(info, out);
      break;
    case 1:
      IssuerDnText(info, out);
      break;
    case 2:
      out = CString(rec ? frame::FieldText(rec->strCertSN) : SerialHex(info->SerialNumber)).MakeLower();
      break;
    case 3:
      out = CertVersionText(info);
      break;
    case 4:
      out = rec ? frame::FieldText(rec->strEmail) : "";
      break;
    case 5:
      out = LocalDateText(info->NotBefore, true);
      break;
    case 6:
      out = LocalDateText(info->NotAfter, true);
      break;
    case 7:
      out = ExtensionText(info, oid, left);
      break;
    case 8:
      out = certB64;
      break;
    case 9:
      out = rec ? frame::FieldText(rec->strDevKeyID) : "";
      break;
    default:
      left.Leave(err::kParam);
      break;
  }
}

}  // namespace

extern "C" KEYSIGN_API void GetCertInfo(int infoType, const char* oid, CertRecord* rec, CString& out) {
  frame::GuardedExport([&] {
    if (!rec) return frame::StoreCode(err::kCertNotFound);
    frame::LeftCode left;
    CertInfoOf(infoType, oid, CString(frame::FieldText(rec->strCertBase64)), rec, out, left);
    left.Store();
  });
}

CString GetCertInfo(int infoType, const char* oid, const CString& certB64) {
  CString out;
  frame::LeftCode left;
  CertInfoOf(infoType, oid, certB64, nullptr, out, left);
  left.Store();
  return out;
}
