// The certificate information record: filling from a Base64 certificate and
// the rules of its text fields.
#pragma once

#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

#include "frame/export_args.h"
#include "keysign/records.h"
#include "platform/cryptoapi/crypt_cert.h"
#include "platform/win32/CString.h"

// A serial blob (least significant byte first) as upper-case hexadecimal,
// most significant byte first, every byte.
std::string SerialHex(const CRYPT_INTEGER_BLOB& serial);

// The serial number of a Base64 certificate as upper-case hexadecimal, most
// significant byte first (a leading 00 of the DER INTEGER is kept); "" with
// the code of DecodeCertInfoFromBase64 left when it does not decode.
CString CertSerialFromBase64(CString certB64, frame::LeftCode& left);

// Fills strCertDN, strCertSN, strEmail, strIssuerDN, strValidFrom and
// strValidTo of a zero-filled record; leaves it untouched when the text is
// no certificate.
void FillCertRecordFromBase64(CString certB64, CertRecord* rec);

// Stores text in a record field of `size` bytes with its NUL, cut after the
// last whole character that fits.
void StoreText(char* field, size_t size, std::string_view text);
template <size_t N>
void StoreText(char (&field)[N], std::string_view text) {
  StoreText(field, N, text);
}

// Stores a certificate's Base64 text in rec->strCertBase64; false (and
// nothing stored) when the text does not fit whole.
bool StoreCertBase64(CertRecord* rec, std::string_view certB64);
