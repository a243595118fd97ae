// ASN.1 decoding of the software CryptoAPI (CryptDecodeObjectEx).  Like the
// platform header it stands in for, this header does not mix with OpenSSL's
// headers (both name a type X509_NAME).
#pragma once

#include "platform/cryptoapi/crypt_types.h"

using LPCSTR = const char*;

// Structure types: small numbers in place of a pointer, or OID texts.
inline const LPCSTR X509_CERT_TO_BE_SIGNED = reinterpret_cast<LPCSTR>(2);  // -> CERT_INFO
inline const LPCSTR X509_NAME = reinterpret_cast<LPCSTR>(7);               // -> CERT_NAME_INFO
inline const LPCSTR X509_KEY_USAGE = reinterpret_cast<LPCSTR>(14);         // -> CRYPT_BIT_BLOB
inline const LPCSTR X509_BITS = reinterpret_cast<LPCSTR>(26);              // -> CRYPT_BIT_BLOB
inline constexpr const char* szOID_KEY_USAGE = "2.5.29.15";

// The decoded structure refers to the input bytes (this layer always copies,
// which keeps that promise).
inline constexpr DWORD CRYPT_DECODE_NOCOPY_FLAG = 0x1;

// Decodes pbEncoded as lpszStructType into pvStructInfo, a self-contained
// structure.  With pvStructInfo NULL, *pcbStructInfo receives the size; with
// a smaller buffer, it receives the size and the call fails.  X509_CERT_TO_BE_SIGNED
// takes the whole signed certificate.  Fails for other encodings, other
// structure types and other flags.
BOOL CryptDecodeObjectEx(DWORD dwCertEncodingType, LPCSTR lpszStructType, const BYTE* pbEncoded, DWORD cbEncoded,
                         DWORD dwFlags, void* pDecodePara, void* pvStructInfo, DWORD* pcbStructInfo);
