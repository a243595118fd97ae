// The electronic seal of GM/T 0031 (SESeal) as ASN.1 item templates of
// libcrypto, for decoding only.  Field names are those of the standard's
// text, its spellings included.
#pragma once

#include <openssl/asn1t.h>

#include "platform/openssl/ossl_ptr.h"

struct SES_Header {
  ASN1_IA5STRING* ID;
  ASN1_INTEGER* version;
  ASN1_IA5STRING* Vid;
};

DEFINE_STACK_OF(ASN1_OCTET_STRING)

struct SES_ESPropertyInfo {
  ASN1_INTEGER* type;
  ASN1_UTF8STRING* name;
  STACK_OF(ASN1_OCTET_STRING) * certList;
  ASN1_TIME* createDate;  // UTCTime or GeneralizedTime
  ASN1_TIME* validStart;
  ASN1_TIME* validEnd;
};

struct SES_ESPictrueInfo {
  ASN1_IA5STRING* type;
  ASN1_OCTET_STRING* data;
  ASN1_INTEGER* width;
  ASN1_INTEGER* height;
};

struct ExtData {
  ASN1_OBJECT* extnID;
  ASN1_BOOLEAN critical;
  ASN1_OCTET_STRING* extnValue;
};

DEFINE_STACK_OF(ExtData)

struct SES_SealInfo {
  SES_Header* header;
  ASN1_IA5STRING* esID;
  SES_ESPropertyInfo* property;
  SES_ESPictrueInfo* pictrue;
  STACK_OF(ExtData) * extDatas;  // [0] IMPLICIT, optional
};

struct SES_SignInfo {
  ASN1_OCTET_STRING* cert;
  ASN1_OBJECT* signatureAlgortihm;
  ASN1_BIT_STRING* signData;
};

struct SESeal {
  SES_SealInfo* esealInfo;
  SES_SignInfo* signInfo;
};

DECLARE_ASN1_ITEM(SES_Header)
DECLARE_ASN1_ITEM(SES_ESPropertyInfo)
DECLARE_ASN1_ITEM(SES_ESPictrueInfo)
DECLARE_ASN1_ITEM(ExtData)
DECLARE_ASN1_ITEM(SES_SealInfo)
DECLARE_ASN1_ITEM(SES_SignInfo)
DECLARE_ASN1_ITEM(SESeal)

// libcrypto's DER decoder and free with the SESeal item.
SESeal* d2i_SESeal(SESeal** out, const unsigned char** in, long len);
void SESeal_free(SESeal* seal);

using SESealPtr = platform::OsslPtr<SESeal, SESeal_free>;
