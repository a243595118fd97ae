#include "certs/select_cert_refresh.h"

#include <cstring>

#include "certs/cert_fields.h"
#include "certs/cert_names.h"
#include "certs/cert_record.h"
#include "certs/skf_device_serial.h"
#include "codecs/base64.h"
#include "frame/export_args.h"
#include "platform/cryptoapi/cert_store.h"

namespace {

constexpr char kHaiTaiProvider[] = "QOVA-HaiTai Cryptographic Service Provider";

}  // namespace

std::optional<CertRecord> StoreCertRecord(PCCERT_CONTEXT cert, int mode, frame::LeftCode& left) {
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
  rec.certAlg = CertAlgorithmClass(cert);
  // In place of the whole DN texts, with nothing of them left behind.
  std::memset(rec.strCertDN, 0, sizeof rec.strCertDN);
  std::memset(rec.strIssuerDN, 0, sizeof rec.strIssuerDN);
  StoreText(rec.strCertDN, SubjectAttribute(cert, kOidCommonName).str());
  StoreText(rec.strIssuerDN, IssuerAttribute(cert, kOidCommonName).str());
  CString provider = CspNameOfCert(cert);
  if (provider.Find("HaiTai") >= 0) provider = kHaiTaiProvider;
  StoreText(rec.strCSPname, provider.str());
  StoreText(rec.strDevKeyID, SkfDeviceSerialForCert(provider, frame::FieldText(rec.strCertSN), left).str());
  return rec;
}

bool ReadMyStoreForRefresh(int mode, std::vector<CertRecord>& out, frame::LeftCode& left) {
  platform::CertStorePtr store(
      CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, u"MY"));
  if (!store) return false;
  for (PCCERT_CONTEXT cert = CertEnumCertificatesInStore(store.get(), nullptr); cert;
       cert = CertEnumCertificatesInStore(store.get(), cert)) {
    if (auto rec = StoreCertRecord(cert, mode, left)) out.push_back(*rec);
  }
  return true;
}
