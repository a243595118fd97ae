/* Records shared between keysign and its callers. */
#ifndef KEYSIGN_RECORDS_H
#define KEYSIGN_RECORDS_H

#include <stddef.h>
#include <stdint.h>

/* One certificate with what the library knows of it (4104 bytes, no padding).
   Texts are NUL-terminated ANSI (GBK). */
typedef struct CertRecord {
  int32_t certType;          /* 2 signature, 1 encryption, -1 neither or unknown */
  int32_t certAlg;           /* 1 RSA, 2 SM2 */
  char strCertDN[256];
  char strCertSN[256];       /* upper-case hexadecimal, most significant byte first */
  char strEmail[256];
  char strIssuerDN[256];
  char strCertBase64[2048];  /* DER certificate as Base64, no line breaks */
  char strValidFrom[256];    /* local time, "%d年%d月%d日" */
  char strValidTo[256];
  char strCSPname[256];      /* key provider name */
  char strDevKeyID[256];     /* serial of the key device, when known */
} CertRecord;

/* One row of the device table (five 256-byte texts). */
typedef struct DeviceRecord {
  char strCSPname[256];
  char strDevname[256];
  char strSM2DLLname[256];
  char strPrvKeyDecryptFunctionName[256];
  char strDevNameType[256];
} DeviceRecord;

#ifdef __cplusplus
static_assert(sizeof(CertRecord) == 4104, "CertRecord is 4104 bytes");
static_assert(offsetof(CertRecord, certAlg) == 4);
static_assert(offsetof(CertRecord, strCertDN) == 8);
static_assert(offsetof(CertRecord, strCertSN) == 264);
static_assert(offsetof(CertRecord, strEmail) == 520);
static_assert(offsetof(CertRecord, strIssuerDN) == 776);
static_assert(offsetof(CertRecord, strCertBase64) == 1032);
static_assert(offsetof(CertRecord, strValidFrom) == 3080);
static_assert(offsetof(CertRecord, strValidTo) == 3336);
static_assert(offsetof(CertRecord, strCSPname) == 3592);
static_assert(offsetof(CertRecord, strDevKeyID) == 3848);
static_assert(sizeof(DeviceRecord) == 1280, "DeviceRecord is five 256-byte fields");
static_assert(offsetof(DeviceRecord, strSM2DLLname) == 512);
static_assert(offsetof(DeviceRecord, strDevNameType) == 1024);

#include "keysign/CString.h"

/* One row of the built-in table of other certificate authorities. */
struct CaDllEntry {
  CString name;
  CString issuerDn;
  CString dllName;
};
#endif

#endif
