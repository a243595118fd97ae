#include "rsa/signer_record.h"

#include <cstring>
#include <string>

#include "certs/cert_fields.h"
#include "certs/cert_names.h"
#include "certs/cert_record.h"
#include "codecs/base64.h"

namespace rsa {

void FillSignerRecord(PCCERT_CONTEXT signer, CertRecord* rec) {
  if (!signer || !rec) return;
  std::memset(rec, 0, sizeof *rec);
  const CERT_INFO* info = signer->pCertInfo;
  rec->certType = KeyUsageClass(signer);
  const char* sigAlg = info->SignatureAlgorithm.pszObjId;
  rec->certAlg = sigAlg && std::strcmp(sigAlg, "1.2.156.10197.1.501") == 0 ? 2 : 1;
  StoreText(rec->strCertDN, SubjectAttribute(signer, "2.5.4.3").str());
  StoreText(rec->strCertSN, SerialHex(info->SerialNumber));
  StoreText(rec->strEmail, SubjectAttribute(signer, "1.2.840.113549.1.9.1").str());
  StoreText(rec->strIssuerDN, IssuerAttribute(signer, "2.5.4.3").str());
  CBase64Coder coder;
  coder.Encode(signer->pbCertEncoded, signer->cbCertEncoded);
  StoreText(rec->strCertBase64, std::string_view(coder.EncodedText(), coder.EncodedLength()));
  StoreText(rec->strValidFrom, LocalDateText(info->NotBefore).str());
  StoreText(rec->strValidTo, LocalDateText(info->NotAfter).str());
  StoreText(rec->strCSPname, CspNameOfCert(signer).str());
}

}  // namespace rsa
