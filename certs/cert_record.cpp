#include "certs/cert_record.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "certs/cert_decode.h"
#include "certs/cert_fields.h"
#include "certs/cert_names.h"
#include "codecs/base64.h"
#include "codecs/hex.h"
#include "platform/cryptoapi/crypt_cert.h"
#include "platform/os/codepage.h"

std::string SerialHex(const CRYPT_INTEGER_BLOB& serial) {
  if (!serial.pbData || serial.cbData == 0) return std::string();
  std::string bytes(serial.pbData, serial.pbData + serial.cbData);
  std::reverse(bytes.begin(), bytes.end());
  std::string hex(bytes.size() * 2 + 1, '\0');
  BytesToHex(hex.data(), reinterpret_cast<const BYTE*>(bytes.data()), static_cast<int>(bytes.size()));
  hex.pop_back();
  return hex;
}

void StoreText(char* field, size_t size, std::string_view text) {
  if (!field || size == 0) return;
  text = text.substr(0, std::min(text.find('\0'), text.size()));
  const size_t n = platform::AnsiPrefixLength(text, size - 1);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

bool StoreCertBase64(CertRecord* rec, std::string_view certB64) {
  if (!rec || certB64.size() >= sizeof(rec->strCertBase64) || certB64.find('\0') != std::string_view::npos) {
    return false;
  }
  StoreText(rec->strCertBase64, certB64);
  return true;
}

CString CertSerialFromBase64(CString certB64, frame::LeftCode& left) {
  auto info = DecodeCertInfoFromBase64(certB64, left);
  return info ? CString(SerialHex(info.get()->SerialNumber)) : CString();
}

void FillCertRecordFromBase64(CString certB64, CertRecord* rec) {
  if (!rec) return;
  CBase64Coder coder;
  coder.Decode(certB64.GetString());
  platform::CertContextPtr cert(CertCreateCertificateContext(X509_ASN_ENCODING | PKCS_7_ASN_ENCODING,
                                                             coder.DecodedData(), coder.DecodedLength()));
  if (!cert) return;
  const CERT_INFO* info = cert->pCertInfo;
  CString subject;
  SubjectDnText(info, subject);
  CString issuer;
  IssuerDnText(info, issuer);
  const std::string serial = SerialHex(info->SerialNumber);

  StoreText(rec->strCertDN, subject.str());
  // A cut serial number would be another serial number: one that does not
  // fit is left out.
  if (serial.size() < sizeof(rec->strCertSN)) StoreText(rec->strCertSN, serial);
  StoreText(rec->strEmail, SubjectAttribute(cert.get(), kOidEmail).str());
  StoreText(rec->strIssuerDN, issuer.str());
  StoreText(rec->strValidFrom, LocalDateText(info->NotBefore).str());
  StoreText(rec->strValidTo, LocalDateText(info->NotAfter).str());
}
