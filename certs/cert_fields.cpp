#include "certs/cert_fields.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "certs/decoded_object.h"
#include "codecs/gm_oids.h"
#include "frame/error_codes.h"
#include "platform/openssl/der_tlv.h"
#include "platform/os/codepage.h"

namespace {
constexpr size_t kProviderNameBytes = 260;  // NUL included
}  // namespace

int KeyUsageClass(PCCERT_CONTEXT cert) {
  if (!cert || !cert->pCertInfo) return -1;
  const CERT_EXTENSION* ext =
      CertFindExtension(szOID_KEY_USAGE, cert->pCertInfo->cExtension, cert->pCertInfo->rgExtension);
  if (!ext) return -1;
  auto bits = DecodeObject<CRYPT_BIT_BLOB>(X509_KEY_USAGE, ext->Value.pbData, ext->Value.cbData);
  if (!bits || bits.get()->cbData == 0) return -1;
  switch (bits.get()->pbData[0]) {
    case 0x30:
    case 0x38:
      return 1;
    case 0xC0:
    case 0x80:
      return 2;
    default:
      return -1;
  }
}

int CertAlgorithmClass(PCCERT_CONTEXT cert) {
  const char* algorithm = cert && cert->pCertInfo ? cert->pCertInfo->SignatureAlgorithm.pszObjId : nullptr;
  return algorithm && std::strcmp(algorithm, gm::kOidSm2WithSm3) == 0 ? 2 : 1;
}

CString CspNameOfCert(PCCERT_CONTEXT cert) {
  DWORD size = 0;
  if (!CertGetCertificateContextProperty(cert, CERT_KEY_PROV_INFO_PROP_ID, nullptr, &size)) return CString();
  std::unique_ptr<std::max_align_t[]> info(
      new (std::nothrow) std::max_align_t[(size + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t)]);
  if (!info || !CertGetCertificateContextProperty(cert, CERT_KEY_PROV_INFO_PROP_ID, info.get(), &size)) return CString();
  const WCHAR* provider = reinterpret_cast<const CRYPT_KEY_PROV_INFO*>(info.get())->pwszProvName;
  if (!provider) return CString();
  std::string name = platform::Utf16ToAnsiLossy(provider);
  name.resize(platform::AnsiPrefixLength(name, kProviderNameBytes - 1));
  return CString(name);
}

CString CertVersionText(const CERT_INFO* info) {
  if (!info || info->dwVersion > 2) return CString();
  static constexpr const char* kTexts[] = {"1", "2", "3"};
  return CString(kTexts[info->dwVersion]);
}

CString ExtensionText(const CERT_INFO* info, CString oid, frame::LeftCode& left) {
  const CERT_EXTENSION* ext = info ? CertFindExtension(oid, info->cExtension, info->rgExtension) : nullptr;
  if (!ext) {
    left.Leave(err::kNoMatchingOid);
    return CString();
  }
  auto content = platform::DerContent({ext->Value.pbData, ext->Value.cbData});
  if (!content || content->empty()) return CString();
  const char* text = reinterpret_cast<const char*>(content->data());
  return CString(std::string(text, strnlen(text, content->size())));
}

CString LocalDateText(const FILETIME& utc, bool withClock) {
  FILETIME local{};
  SYSTEMTIME st{};
  CString text;
  if (!FileTimeToLocalFileTime(&utc, &local) || !FileTimeToSystemTime(&local, &st)) return text;
  if (withClock) {
    text.Format("%d年%d月%d日 %d:%d:%d", st.wYear, st.wMonth, st.wDay, st.wHour, st.wMinute, st.wSecond);
  } else {
    text.Format("%d年%d月%d日", st.wYear, st.wMonth, st.wDay);
  }
  return text;
}
