// Single fields of a certificate as the record and the query exports give
// them.
#pragma once

#include "frame/export_args.h"
#include "platform/cryptoapi/crypt_cert.h"
#include "platform/win32/CString.h"
#include "platform/win32/time.h"

// By the first byte of the key-usage bits: 0x30 or 0x38 give 1 (encryption),
// 0xC0 or 0x80 give 2 (signature); anything else, no key usage, or no bits
// at all give -1.
int KeyUsageClass(PCCERT_CONTEXT cert);

// 2 (SM2) for a certificate signed with SM2 and SM3, else 1 (RSA).
int CertAlgorithmClass(PCCERT_CONTEXT cert);

// The provider name of the certificate's key-provider property in GBK (at
// most 259 bytes, cut at a character); "" without the property.
CString CspNameOfCert(PCCERT_CONTEXT cert);

// "1", "2", "3" for the version field values 0, 1, 2; "" otherwise.
CString CertVersionText(const CERT_INFO* info);

// The content of the DER value of the extension with that OID, as text up to
// its first NUL; "" when the value is not one whole TLV.  A missing
// extension leaves err::kNoMatchingOid.
CString ExtensionText(const CERT_INFO* info, CString oid, frame::LeftCode& left);

// A UTC time in local time as "%d年%d月%d日" (year, month, day), followed
// by " %d:%d:%d" (hour, minute, second) with withClock; "" when it does not
// convert.
CString LocalDateText(const FILETIME& utc, bool withClock = false);
