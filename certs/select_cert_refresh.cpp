#include "certs/select_cert_refresh.h"

#include <cstring>

#include "certs/cert_fields.h"
#include "certs/cert_names.h"
#include "certs/cert_record.h"
#include "certs/skf_device_serial.h"
#include "codecs/base64.h"

namespace {

constexpr char kSm2WithSm3[] = "1.2.156.10197.1.501";
constexpr char kHaiTaiProvider[] = "QOVA-HaiTai Cryptographic Service Provider";

}  // namespace

std::optional<CertRecord> StoreCertRecord(PCCERT_CONTEXT cert, int mode) {
  if (!cert || !cert->pCertInfo) return std::nullopt;
  const int certType = KeyUsageClass(cert);
  if (mode > 0 && certType != mode && certType != -1) return std::nullopt;

  CertRecord rec{};
  CBase64Coder coder;
  coder.Encode(cert->pbCertEncoded, cert->cbCertEncoded);
  // A certificate cut to the field would be another certificate.
  if (!StoreCertBase64(&rec, std::string_view(coder.EncodedText(), coder.EncodedLength()))) return std::nullopt;
  // Serial, e-mail (1.2.840.113549.1.9.1) and dates as every filler of the
  // record gives them; subject and issuer as their CN values.
  FillCertRecordFromBase64(rec.strCertBase64, &rec);
  rec.certType = certType;
  const char* sigAlg = cert->pCertInfo->SignatureAlgorithm.pszObjId;
  rec.certAlg = (sigAlg && std::strcmp(sigAlg, kSm2WithSm3) == 0) ? 2 : 1;
  StoreText(rec.strCertDN, SubjectAttribute(cert, "2.5.4.3").str());
  StoreText(rec.strIssuerDN, IssuerAttribute(cert, "2.5.4.3").str());
  CString provider = CspNameOfCert(cert);
  if (provider.Find("HaiTai") >= 0) provider = kHaiTaiProvider;
  StoreText(rec.strCSPname, provider.str());
  StoreText(rec.strDevKeyID, SkfDeviceSerialForCert(provider, FieldText(rec.strCertSN)).str());
  return rec;
}

// No certificate store provider is built in yet: "MY" does not open.
bool ReadMyStoreForRefresh(int, std::vector<CertRecord>&) { return false; }
