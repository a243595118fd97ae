// The data structures of the software CryptoAPI: blobs, algorithm
// identifiers, names and the decoded certificate (CERT_INFO).  Decoded
// structures are self-contained: every pointer points into the same buffer.
#pragma once

#include "platform/win32/time.h"
#include "platform/win32/types.h"

inline constexpr DWORD X509_ASN_ENCODING = 0x00000001;
inline constexpr DWORD PKCS_7_ASN_ENCODING = 0x00010000;

struct CRYPTOAPI_BLOB {
  DWORD cbData;
  BYTE* pbData;
};
using CRYPT_INTEGER_BLOB = CRYPTOAPI_BLOB;  // integers least significant byte first
using CRYPT_OBJID_BLOB = CRYPTOAPI_BLOB;    // DER of an object's value
using CRYPT_DATA_BLOB = CRYPTOAPI_BLOB;
using CERT_NAME_BLOB = CRYPTOAPI_BLOB;      // DER of a Name
using CERT_RDN_VALUE_BLOB = CRYPTOAPI_BLOB;

struct CRYPT_BIT_BLOB {
  DWORD cbData;
  BYTE* pbData;
  DWORD cUnusedBits;
};

struct CRYPT_ALGORITHM_IDENTIFIER {
  char* pszObjId;               // dotted OID text
  CRYPT_OBJID_BLOB Parameters;  // DER of the parameters; empty when absent
};

struct CERT_PUBLIC_KEY_INFO {
  CRYPT_ALGORITHM_IDENTIFIER Algorithm;
  CRYPT_BIT_BLOB PublicKey;
};

struct CERT_EXTENSION {
  char* pszObjId;
  BOOL fCritical;
  CRYPT_OBJID_BLOB Value;  // content of extnValue: the DER of the extension's value
};

struct CERT_INFO {
  DWORD dwVersion;  // 0, 1, 2 for v1, v2, v3
  CRYPT_INTEGER_BLOB SerialNumber;
  CRYPT_ALGORITHM_IDENTIFIER SignatureAlgorithm;
  CERT_NAME_BLOB Issuer;
  FILETIME NotBefore;
  FILETIME NotAfter;
  CERT_NAME_BLOB Subject;
  CERT_PUBLIC_KEY_INFO SubjectPublicKeyInfo;
  CRYPT_BIT_BLOB IssuerUniqueId;
  CRYPT_BIT_BLOB SubjectUniqueId;
  DWORD cExtension;
  CERT_EXTENSION* rgExtension;
};
using PCERT_INFO = CERT_INFO*;

// Value types of a name attribute.  BMP and UTF-8 strings are decoded to
// UTF-16 (WCHAR, NUL-terminated, cbData counts bytes without the NUL); the
// other strings keep their bytes; values of other ASN.1 types come as their
// whole DER (encoded blob).
inline constexpr DWORD CERT_RDN_ANY_TYPE = 0;
inline constexpr DWORD CERT_RDN_ENCODED_BLOB = 1;
inline constexpr DWORD CERT_RDN_OCTET_STRING = 2;
inline constexpr DWORD CERT_RDN_NUMERIC_STRING = 3;
inline constexpr DWORD CERT_RDN_PRINTABLE_STRING = 4;
inline constexpr DWORD CERT_RDN_TELETEX_STRING = 5;
inline constexpr DWORD CERT_RDN_VIDEOTEX_STRING = 6;
inline constexpr DWORD CERT_RDN_IA5_STRING = 7;
inline constexpr DWORD CERT_RDN_GRAPHIC_STRING = 8;
inline constexpr DWORD CERT_RDN_VISIBLE_STRING = 9;
inline constexpr DWORD CERT_RDN_GENERAL_STRING = 10;
inline constexpr DWORD CERT_RDN_UNIVERSAL_STRING = 11;
inline constexpr DWORD CERT_RDN_BMP_STRING = 12;
inline constexpr DWORD CERT_RDN_UTF8_STRING = 13;

struct CERT_RDN_ATTR {
  char* pszObjId;
  DWORD dwValueType;
  CERT_RDN_VALUE_BLOB Value;
};

struct CERT_RDN {
  DWORD cRDNAttr;
  CERT_RDN_ATTR* rgRDNAttr;
};

// A Name: its RDNs in encoded order.
struct CERT_NAME_INFO {
  DWORD cRDN;
  CERT_RDN* rgRDN;
};
