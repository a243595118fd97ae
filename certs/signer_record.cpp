#include "certs/signer_record.h"

#include <cstring>
#include <string>

#include "certs/cert_fields.h"
#include "certs/cert_names.h"
#include "certs/cert_record.h"
#include "frame/export_args.h"

void FillSignerRecord(PCCERT_CONTEXT signer, CertRecord* rec) {
  if (!signer || !rec) return;
  std::memset(rec, 0, sizeof *rec);
  const CERT_INFO* info = signer->pCertInfo;
  const std::string serial = SerialHex(info->SerialNumber);
  rec->certType = KeyUsageClass(signer);
  rec->certAlg = CertAlgorithmClass(signer);
  StoreText(rec->strCertDN, SubjectAttribute(signer, kOidCommonName).str());
  if (serial.size() < sizeof(rec->strCertSN)) StoreText(rec->strCertSN, serial);
  StoreText(rec->strEmail, SubjectAttribute(signer, kOidEmail).str());
  StoreText(rec->strIssuerDN, IssuerAttribute(signer, kOidCommonName).str());
  StoreCertBase64(rec, frame::ToBase64(signer->pbCertEncoded, signer->cbCertEncoded));
  StoreText(rec->strValidFrom, LocalDateText(info->NotBefore).str());
  StoreText(rec->strValidTo, LocalDateText(info->NotAfter).str());
  StoreText(rec->strCSPname, CspNameOfCert(signer).str());
}

int FillSignerRecordFromDer(const std::vector<uint8_t>& der, CertRecord* rec) {
  if (!rec) return -1;
  platform::CertContextPtr cert(
      CertCreateCertificateContext(X509_ASN_ENCODING, der.data(), static_cast<DWORD>(der.size())));
  if (!cert) return -1;
  FillSignerRecord(cert.get(), rec);
  return 0;
}
