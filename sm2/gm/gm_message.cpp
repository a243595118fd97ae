#include "sm2/gm/gm_message.h"

#include "sm2/gm/gm_oid.h"

GmInit InitGMSignedData(GM_SM2P7Signature* message) {
  gm::SignDataPtr sign(GM_SignData_new());
  platform::Asn1ObjPtr type = gm::MakeObject(gm::kOidSignedData);
  if (!sign || !type) return GmInit::kNoInner;
  if (!ASN1_INTEGER_set(sign->version, 1)) return GmInit::kNoVersion;
  ASN1_OBJECT_free(message->type);
  message->type = type.release();
  GM_SignData_free(message->sign);
  message->sign = sign.release();
  return GmInit::kOk;
}

void DropGMSignedContent(GM_SM2P7Signature* message, int detached) {
  if (!detached) return;
  GM_ContentInfo* contents = message->sign->contents;
  ASN1_OCTET_STRING_free(contents->data);
  contents->data = nullptr;
}

int NewGMDataContent(GM_SM2P7Signature* message) {
  gm::ContentInfoPtr info(GM_ContentInfo_new());
  platform::Asn1ObjPtr type = gm::MakeObject(gm::kOidData);
  if (!info || !type) return -1;
  info->data = ASN1_OCTET_STRING_new();
  if (!info->data) return -1;
  ASN1_OBJECT_free(info->type);
  info->type = type.release();
  GM_ContentInfo_free(message->sign->contents);
  message->sign->contents = info.release();
  return 0;
}
