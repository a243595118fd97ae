// GetCertInfo: one field of the certificate of a caller's record.
#include "certs/cert_decode.h"
#include "certs/cert_fields.h"
#include "certs/cert_names.h"
#include "certs/cert_record.h"
#include "frame/export_args.h"
#include "frame/export_guard.h"
#include "keysign.h"

namespace {

// The field into out; a code left when the certificate does not decode, the
// extension is missing or the type is unknown.
void CertInfoOf(int infoType, const char* oid, const CertRecord& rec, CString& out, frame::LeftCode& left) {
  auto decoded = DecodeCertInfoFromBase64(CString(frame::FieldText(rec.strCertBase64)), left);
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
      out = CString(frame::FieldText(rec.strCertSN)).MakeLower();
      break;
    case 3:
      out = CertVersionText(info);
      break;
    case 4:
      out = frame::FieldText(rec.strEmail);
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
      out = frame::FieldText(rec.strCertBase64);
      break;
    case 9:
      out = frame::FieldText(rec.strDevKeyID);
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
    CertInfoOf(infoType, oid, *rec, out, left);
    left.Store();
  });
}
