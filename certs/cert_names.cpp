#include "certs/cert_names.h"

#include <cstring>
#include <string>

#include "certs/decoded_object.h"
#include "platform/os/codepage.h"

namespace {

Decoded<CERT_NAME_INFO> DecodeName(const CERT_NAME_BLOB& name) {
  return DecodeObject<CERT_NAME_INFO>(X509_NAME, name.pbData, name.cbData);
}

// A value in GBK: BMP and UTF-8 strings come as UTF-16, the other types as
// their bytes, taken as text up to a NUL.
std::string AttributeText(const CERT_RDN_ATTR& attr) {
  const BYTE* data = attr.Value.pbData;
  const size_t size = data ? attr.Value.cbData : 0;
  if (attr.dwValueType == CERT_RDN_BMP_STRING || attr.dwValueType == CERT_RDN_UTF8_STRING) {
    std::u16string wide(size / sizeof(WCHAR), u'\0');
    if (!wide.empty()) std::memcpy(wide.data(), data, wide.size() * sizeof(WCHAR));
    return platform::Utf16ToAnsiLossy(wide.c_str());
  }
  const char* text = reinterpret_cast<const char*>(data);
  return size ? std::string(text, strnlen(text, size)) : std::string();
}

CString FirstAttribute(const CERT_NAME_BLOB& name, const char* oid) {
  if (!oid) return CString();
  auto decoded = DecodeName(name);
  if (!decoded) return CString();
  const CERT_NAME_INFO* info = decoded.get();
  for (DWORD i = 0; i < info->cRDN; ++i) {
    const CERT_RDN& rdn = info->rgRDN[i];
    if (rdn.cRDNAttr > 0 && std::strcmp(rdn.rgRDNAttr[0].pszObjId, oid) == 0) {
      return CString(AttributeText(rdn.rgRDNAttr[0]));
    }
  }
  return CString();
}

const char* Prefix(const char* oid, bool issuer) {
  static constexpr struct {
    const char* oid;
    const char* prefix;
  } kPrefixes[] = {
      {"2.5.4.3", "CN="},  {"2.5.4.6", "C="},   {"2.5.4.7", "L="},
      {"2.5.4.8", "S="},   {"2.5.4.10", "O="},  {"2.5.4.11", "OU="},
      {"1.2.840.113549.1.9.1", "E="},
  };
  for (const auto& p : kPrefixes) {
    if (std::strcmp(p.oid, oid) == 0) return p.prefix;
  }
  if (!issuer && std::strcmp(oid, "0.9.2342.19200300.100.1.25") == 0) return "DC=";
  return "";
}

void DnText(const CERT_NAME_BLOB& name, bool issuer, CString& out) {
  auto decoded = DecodeName(name);
  if (!decoded) return;
  const CERT_NAME_INFO* info = decoded.get();
  std::string text;
  for (DWORD i = info->cRDN; i-- > 0;) {
    const CERT_RDN& rdn = info->rgRDN[i];
    if (rdn.cRDNAttr == 0) continue;
    if (!text.empty()) text += ',';
    text += Prefix(rdn.rgRDNAttr[0].pszObjId, issuer);
    text += AttributeText(rdn.rgRDNAttr[0]);
  }
  out = text;
}

}  // namespace

CString SubjectAttribute(PCCERT_CONTEXT cert, const char* oid) {
  if (!cert || !cert->pCertInfo) return CString();
  return FirstAttribute(cert->pCertInfo->Subject, oid);
}

CString IssuerAttribute(PCCERT_CONTEXT cert, const char* oid) {
  if (!cert || !cert->pCertInfo) return CString();
  return FirstAttribute(cert->pCertInfo->Issuer, oid);
}

void SubjectDnText(const CERT_INFO* info, CString& out) {
  if (info) DnText(info->Subject, false, out);
}

void IssuerDnText(const CERT_INFO* info, CString& out) {
  if (info) DnText(info->Issuer, true, out);
}

CString DnAttributeValue(CString dn, CString key) {
  const int at = dn.Find(key);
  if (at < 0) return CString();
  const int start = at + key.GetLength();
  const int end = dn.Find(',', start);
  return end < 0 ? dn.Mid(start) : dn.Mid(start, end - start);
}
