// Arbitrary bytes as a certificate: the record filler and the field readers
// must stay inside their inputs and fields whatever the bytes are.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "certs/cert_fields.h"
#include "certs/cert_names.h"
#include "certs/cert_record.h"
#include "codecs/base64.h"
#include "platform/cryptoapi/crypt_cert.h"

namespace {

// N is deduced from the array, so the search covers the whole field and no byte past it: a char[4]
// holding "abcd" aborts, "abc" with its zero passes.
template <size_t N>
void CheckTerminated(const char (&field)[N]) {
  if (!std::memchr(field, '\0', N)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CBase64Coder coder;
  coder.Encode(data, static_cast<DWORD>(size));
  // Zeroed first, because the filler's result is ignored and the checks below also run on input it
  // refuses; a field left unwritten then passes as empty text.
  CertRecord rec{};
  FillCertRecordFromBase64(coder.EncodedText(), &rec);
  CheckTerminated(rec.strCertDN);
  CheckTerminated(rec.strCertSN);
  CheckTerminated(rec.strEmail);
  CheckTerminated(rec.strIssuerDN);
  CheckTerminated(rec.strValidFrom);
  CheckTerminated(rec.strValidTo);
  frame::LeftCode left;
  CertSerialFromBase64(coder.EncodedText(), left);

  platform::CertContextPtr cert(
      CertCreateCertificateContext(X509_ASN_ENCODING | PKCS_7_ASN_ENCODING, data, static_cast<DWORD>(size)));
  if (!cert) return 0;
  // Points into the context that cert owns, so it must not outlive cert.
  const CERT_INFO* info = cert->pCertInfo;
  KeyUsageClass(cert.get());
  SubjectAttribute(cert.get(), "2.5.4.3");
  IssuerAttribute(cert.get(), "1.2.840.113549.1.9.1");
  CertVersionText(info);
  // The OIDs come from the certificate itself, so each lookup names an extension that is present.
  for (DWORD i = 0; i < info->cExtension; ++i) ExtensionText(info, info->rgExtension[i].pszObjId, left);
  CString dn;
  SubjectDnText(info, dn);
  DnAttributeValue(dn, "CN=");
  return 0;
}
