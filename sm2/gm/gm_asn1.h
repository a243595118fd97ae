// The GM/T 0010 signed-data structures and the DER form of an SM2 signature,
// as ASN.1 item templates of libcrypto.
#pragma once

#include <openssl/asn1t.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <memory>
#include <vector>

#include "platform/openssl/ossl_ptr.h"

struct GM_SM2Signature {
  ASN1_INTEGER* R;
  ASN1_INTEGER* S;
};

struct GM_ContentInfo {
  ASN1_OBJECT* type;
  ASN1_OCTET_STRING* data;  // [0] EXPLICIT, optional
};

struct GM_SignData {
  ASN1_INTEGER* version;
  STACK_OF(X509_ALGOR) * md_algs;
  GM_ContentInfo* contents;
  STACK_OF(X509) * cert;     // [0] IMPLICIT, optional
  STACK_OF(X509_CRL) * crl;  // [1] IMPLICIT, optional
  STACK_OF(PKCS7_SIGNER_INFO) * signer_info;
};

struct GM_SM2P7Signature {
  ASN1_OBJECT* type;
  GM_SignData* sign;  // [0] EXPLICIT
};

DECLARE_ASN1_FUNCTIONS(GM_SM2Signature)
DECLARE_ASN1_ITEM(GM_ContentInfo)
DECLARE_ASN1_ALLOC_FUNCTIONS(GM_ContentInfo)
DECLARE_ASN1_ITEM(GM_SignData)
DECLARE_ASN1_ALLOC_FUNCTIONS(GM_SignData)
DECLARE_ASN1_FUNCTIONS(GM_SM2P7Signature)

namespace gm {

using SignaturePtr = platform::OsslPtr<GM_SM2Signature, GM_SM2Signature_free>;
using ContentInfoPtr = platform::OsslPtr<GM_ContentInfo, GM_ContentInfo_free>;
using SignDataPtr = platform::OsslPtr<GM_SignData, GM_SignData_free>;
using MessagePtr = platform::OsslPtr<GM_SM2P7Signature, GM_SM2P7Signature_free>;

// DER of an item in two passes: the length first, then the bytes.  Empty on
// failure.
template <typename T>
std::vector<unsigned char> EncodeDer(const T* item, int (*i2d)(const T*, unsigned char**)) {
  int n = i2d(item, nullptr);
  if (n <= 0) return {};
  std::vector<unsigned char> der(static_cast<size_t>(n));
  unsigned char* p = der.data();
  if (i2d(item, &p) != n) return {};
  return der;
}

}  // namespace gm
