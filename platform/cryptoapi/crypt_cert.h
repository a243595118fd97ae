// Certificate contexts of the software CryptoAPI: a certificate's DER, its
// decoded CERT_INFO and its properties.  Contexts are reference counted
// (CertDuplicateCertificateContext / CertFreeCertificateContext); a store
// hands out its own references to the same contexts.
#pragma once

#include <memory>

#include "platform/cryptoapi/crypt_types.h"

typedef void* HCERTSTORE;

struct CERT_CONTEXT {
  DWORD dwCertEncodingType;
  BYTE* pbCertEncoded;
  DWORD cbCertEncoded;
  CERT_INFO* pCertInfo;
  HCERTSTORE hCertStore;  // the store that holds the context, or NULL
};
using PCCERT_CONTEXT = const CERT_CONTEXT*;

// Property ids.
inline constexpr DWORD CERT_KEY_PROV_INFO_PROP_ID = 2;  // CRYPT_KEY_PROV_INFO

struct CRYPT_KEY_PROV_PARAM {
  DWORD dwParam;
  BYTE* pbData;
  DWORD cbData;
  DWORD dwFlags;
};

// Where a certificate's private key lives.
struct CRYPT_KEY_PROV_INFO {
  WCHAR* pwszContainerName;
  WCHAR* pwszProvName;
  DWORD dwProvType;
  DWORD dwFlags;
  DWORD cProvParam;
  CRYPT_KEY_PROV_PARAM* rgProvParam;
  DWORD dwKeySpec;
};

// A context of the first certificate in the bytes (bytes after it are
// ignored); NULL when they do not start with a certificate.
PCCERT_CONTEXT CertCreateCertificateContext(DWORD dwCertEncodingType, const BYTE* pbCertEncoded, DWORD cbCertEncoded);
PCCERT_CONTEXT CertDuplicateCertificateContext(PCCERT_CONTEXT context);
// Drops one reference; the last one frees the context.
BOOL CertFreeCertificateContext(PCCERT_CONTEXT context);

// The extension with that OID, or NULL.
CERT_EXTENSION* CertFindExtension(const char* pszObjId, DWORD cExtensions, CERT_EXTENSION* rgExtensions);

// Sets (pvData != NULL) or removes (pvData == NULL) a property: pvData is a
// CRYPT_KEY_PROV_INFO for CERT_KEY_PROV_INFO_PROP_ID and a CRYPT_DATA_BLOB
// for other ids.  dwFlags is not used.
BOOL CertSetCertificateContextProperty(PCCERT_CONTEXT context, DWORD dwPropId, DWORD dwFlags, const void* pvData);
// Reads a property in the two-call manner: a self-contained
// CRYPT_KEY_PROV_INFO, or the bytes of other properties.  FALSE when the
// context has no such property.
BOOL CertGetCertificateContextProperty(PCCERT_CONTEXT context, DWORD dwPropId, void* pvData, DWORD* pcbData);

namespace platform {

struct CertContextFreer {
  void operator()(PCCERT_CONTEXT context) const { CertFreeCertificateContext(context); }
};
// One reference to a context for the length of a scope.
using CertContextPtr = std::unique_ptr<const CERT_CONTEXT, CertContextFreer>;

}  // namespace platform
