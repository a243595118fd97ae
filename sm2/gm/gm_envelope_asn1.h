// The GM/T 0010 enveloped-data and signed-and-enveloped-data structures, as
// ASN.1 item templates of libcrypto.
#pragma once

#include <openssl/asn1t.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include "platform/openssl/ossl_ptr.h"

struct GM_EncryptedContentInfo {
  ASN1_OBJECT* content_type;
  X509_ALGOR* algorithm;
  ASN1_OCTET_STRING* encryptedContent;  // [0] IMPLICIT, optional
  ASN1_OCTET_STRING* shareinfo1;        // [1] IMPLICIT, optional, never used
  ASN1_OCTET_STRING* shareinfo2;        // [2] IMPLICIT, optional, never used
};

struct GM_ENVELOPEDDATA {
  ASN1_INTEGER* version;
  STACK_OF(PKCS7_RECIP_INFO) * recipientinfo;
  GM_EncryptedContentInfo* encryptedcontentinfo;
};

struct GM_SM2P7EnvelopedData {
  ASN1_OBJECT* type;
  GM_ENVELOPEDDATA* endata;  // [0] EXPLICIT
};

struct GM_SignedAnEnvelopedData {
  ASN1_INTEGER* version;
  STACK_OF(PKCS7_RECIP_INFO) * recipientinfo;
  STACK_OF(X509_ALGOR) * md_algs;
  GM_EncryptedContentInfo* encryptedcontentinfo;
  STACK_OF(X509) * cert;     // [0] IMPLICIT, optional
  STACK_OF(X509_CRL) * crl;  // [1] IMPLICIT, optional
  STACK_OF(PKCS7_SIGNER_INFO) * signer_info;
};

struct GM_SM2P7SignedAnEnvelopedData {
  ASN1_OBJECT* type;
  GM_SignedAnEnvelopedData* endata;  // [0] EXPLICIT
};

DECLARE_ASN1_ITEM(GM_EncryptedContentInfo)
DECLARE_ASN1_ITEM(GM_ENVELOPEDDATA)
DECLARE_ASN1_ALLOC_FUNCTIONS(GM_ENVELOPEDDATA)
DECLARE_ASN1_FUNCTIONS(GM_SM2P7EnvelopedData)
DECLARE_ASN1_ITEM(GM_SignedAnEnvelopedData)
DECLARE_ASN1_ALLOC_FUNCTIONS(GM_SignedAnEnvelopedData)
DECLARE_ASN1_FUNCTIONS(GM_SM2P7SignedAnEnvelopedData)

namespace gm {

using EnvelopedDataPtr = platform::OsslPtr<GM_ENVELOPEDDATA, GM_ENVELOPEDDATA_free>;
using EnvelopedMessagePtr = platform::OsslPtr<GM_SM2P7EnvelopedData, GM_SM2P7EnvelopedData_free>;
using SignedEnvelopedDataPtr = platform::OsslPtr<GM_SignedAnEnvelopedData, GM_SignedAnEnvelopedData_free>;
using SignedEnvelopedMessagePtr = platform::OsslPtr<GM_SM2P7SignedAnEnvelopedData, GM_SM2P7SignedAnEnvelopedData_free>;

}  // namespace gm
