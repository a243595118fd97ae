// Name attributes and DN texts of certificates, in GBK.
#pragma once

#include "platform/cryptoapi/crypt_cert.h"
#include "platform/win32/CString.h"

inline constexpr char kOidCommonName[] = "2.5.4.3";
inline constexpr char kOidEmail[] = "1.2.840.113549.1.9.1";

// Value of the first RDN of the subject (issuer) whose first attribute has
// exactly that OID; "" when none or when the name does not decode.
CString SubjectAttribute(PCCERT_CONTEXT cert, const char* oid);
CString IssuerAttribute(PCCERT_CONTEXT cert, const char* oid);

// The DN text of the subject (issuer): the RDNs last-encoded first, each as a
// prefix by the OID of its first attribute and that attribute's value,
// joined by ",".  out is left as it was when the name does not decode.
void SubjectDnText(const CERT_INFO* info, CString& out);
void IssuerDnText(const CERT_INFO* info, CString& out);

// The text after the first occurrence of key in dn, up to the next "," or
// the end; "" when key does not occur.  The search is case-sensitive and
// blind to RDN boundaries: a key inside another value is found there.
CString DnAttributeValue(CString dn, CString key);
