/*
 * The blocks describe an SESeal to libcrypto, which decodes and frees one by walking them from the
 * SESeal item down through esealInfo and signInfo. Fields marked ASN1_SIMPLE are mandatory, so a
 * successful decode leaves their pointers set, and SealPictureFromSESeal follows esealInfo,
 * pictrue and data without null checks on that ground. Only extDatas may be absent.
 */
#include "seals/gm_seal_asn1.h"

// Entries stand in the order the decoder expects on the wire, whatever the member order of the
// struct, so moving one rejects valid seals.
ASN1_SEQUENCE(SES_Header) = {
    ASN1_SIMPLE(SES_Header, ID, ASN1_IA5STRING),
    ASN1_SIMPLE(SES_Header, version, ASN1_INTEGER),
    ASN1_SIMPLE(SES_Header, Vid, ASN1_IA5STRING),
} ASN1_SEQUENCE_END(SES_Header)

ASN1_SEQUENCE(SES_ESPropertyInfo) = {
    ASN1_SIMPLE(SES_ESPropertyInfo, type, ASN1_INTEGER),
    ASN1_SIMPLE(SES_ESPropertyInfo, name, ASN1_UTF8STRING),
    ASN1_SEQUENCE_OF(SES_ESPropertyInfo, certList, ASN1_OCTET_STRING),
    ASN1_SIMPLE(SES_ESPropertyInfo, createDate, ASN1_TIME),
    ASN1_SIMPLE(SES_ESPropertyInfo, validStart, ASN1_TIME),
    ASN1_SIMPLE(SES_ESPropertyInfo, validEnd, ASN1_TIME),
} ASN1_SEQUENCE_END(SES_ESPropertyInfo)

ASN1_SEQUENCE(SES_ESPictrueInfo) = {
    ASN1_SIMPLE(SES_ESPictrueInfo, type, ASN1_IA5STRING),
    ASN1_SIMPLE(SES_ESPictrueInfo, data, ASN1_OCTET_STRING),
    ASN1_SIMPLE(SES_ESPictrueInfo, width, ASN1_INTEGER),
    ASN1_SIMPLE(SES_ESPictrueInfo, height, ASN1_INTEGER),
} ASN1_SEQUENCE_END(SES_ESPictrueInfo)

ASN1_SEQUENCE(ExtData) = {
    ASN1_SIMPLE(ExtData, extnID, ASN1_OBJECT),
    ASN1_SIMPLE(ExtData, critical, ASN1_BOOLEAN),
    ASN1_SIMPLE(ExtData, extnValue, ASN1_OCTET_STRING),
} ASN1_SEQUENCE_END(ExtData)

ASN1_SEQUENCE(SES_SealInfo) = {
    ASN1_SIMPLE(SES_SealInfo, header, SES_Header),
    ASN1_SIMPLE(SES_SealInfo, esID, ASN1_IA5STRING),
    ASN1_SIMPLE(SES_SealInfo, property, SES_ESPropertyInfo),
    ASN1_SIMPLE(SES_SealInfo, pictrue, SES_ESPictrueInfo),
    ASN1_IMP_SEQUENCE_OF_OPT(SES_SealInfo, extDatas, ExtData, 0),
} ASN1_SEQUENCE_END(SES_SealInfo)

ASN1_SEQUENCE(SES_SignInfo) = {
    ASN1_SIMPLE(SES_SignInfo, cert, ASN1_OCTET_STRING),
    ASN1_SIMPLE(SES_SignInfo, signatureAlgortihm, ASN1_OBJECT),
    ASN1_SIMPLE(SES_SignInfo, signData, ASN1_BIT_STRING),
} ASN1_SEQUENCE_END(SES_SignInfo)

ASN1_SEQUENCE(SESeal) = {
    ASN1_SIMPLE(SESeal, esealInfo, SES_SealInfo),
    ASN1_SIMPLE(SESeal, signInfo, SES_SignInfo),
} ASN1_SEQUENCE_END(SESeal)

SESeal* d2i_SESeal(SESeal** out, const unsigned char** in, long len) {
  // On success *in is moved past the bytes used, and trailing bytes are no error here. The caller
  // owns the result.
  return reinterpret_cast<SESeal*>(ASN1_item_d2i(reinterpret_cast<ASN1_VALUE**>(out), in, len, ASN1_ITEM_rptr(SESeal)));
}

// Releases the nested fields along with the seal; null is accepted.
void SESeal_free(SESeal* seal) { ASN1_item_free(reinterpret_cast<ASN1_VALUE*>(seal), ASN1_ITEM_rptr(SESeal)); }
