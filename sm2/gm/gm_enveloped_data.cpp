#include "sm2/gm/gm_enveloped_data.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "frame/export_args.h"
#include "sm2/gm/gm_asn1.h"
#include "sm2/gm/gm_cipher.h"
#include "sm2/gm/gm_message_parts.h"
#include "sm2/gm/gm_oid.h"

namespace {

constexpr ULONG kUnknownAlgId = 1;
constexpr ULONG kSsf33Ecb = 0x201;

struct SymmFamily {
  ULONG first;
  ULONG last;
  const char* oid;
  ULONG id;  // what a message of the family reads as
};

constexpr SymmFamily kFamilies[] = {
    {SGD_SM1_ECB, 0x110, gm::kOidSm1, SGD_SM1_ECB},
    {kSsf33Ecb, 0x210, gm::kOidSsf33, kSsf33Ecb},
    {SGD_SMS4_ECB, 0x410, gm::kOidSm4, SGD_SMS4_ECB},
};

// Up to 44 octets of the parameters into param, when they are an OCTET STRING.
void CopyParam(const ASN1_TYPE* parameter, BYTE* param) {
  if (!param || !parameter || parameter->type != V_ASN1_OCTET_STRING) return;
  const ASN1_OCTET_STRING* octets = parameter->value.octet_string;
  const int n = std::min(ASN1_STRING_length(octets), kGMCipherParamSize);
  if (n > 0) std::memcpy(param, ASN1_STRING_get0_data(octets), static_cast<size_t>(n));
}

}  // namespace

const char* GMSymmAlgOid(ULONG algId) {
  for (const SymmFamily& f : kFamilies) {
    if (algId >= f.first && algId <= f.last) return f.oid;
  }
  return nullptr;
}

ULONG GMSymmAlgIdOf(const ASN1_OBJECT* oid) {
  for (const SymmFamily& f : kFamilies) {
    if (gm::ObjectIs(oid, f.oid)) return f.id;
  }
  return kUnknownAlgId;
}

GmInit InitGMEnvelopedData(GM_SM2P7EnvelopedData* message) {
  return gm::InitEnvelopeMessage(message, GM_ENVELOPEDDATA_new, GM_ENVELOPEDDATA_free, gm::kOidEnvelopedData,
                                 gm::kOidEncryptedData);
}

GmEnvelopeBuild BuildGMEnvelopedData(ULONG algId, const BYTE* param, const BYTE* blob, int blobLen, const BYTE* cert,
                                     int certLen, const BYTE* content, int contentLen, CString& out) {
  if (!param || !blob || blobLen < kSm2CipherBlobSize || !cert || certLen <= 0 || !content || contentLen <= 0) {
    return GmEnvelopeBuild::kMissingArgument;
  }
  const char* algOid = GMSymmAlgOid(algId);
  if (!algOid) return GmEnvelopeBuild::kMissingArgument;
  gm::EnvelopedMessagePtr message(GM_SM2P7EnvelopedData_new());
  if (!message) return GmEnvelopeBuild::kNoMessage;
  if (InitGMEnvelopedData(message.get()) != GmInit::kOk) return GmEnvelopeBuild::kFailed;
  GM_ENVELOPEDDATA* data = message->endata;
  if (!gm::SetEncryptedContent(data->encryptedcontentinfo, algOid, param, content, contentLen)) {
    return GmEnvelopeBuild::kFailed;
  }
  const auto recipient =
      gm::BuildResultOf<GmEnvelopeBuild>(gm::AddRecipientInfo(data->recipientinfo, cert, certLen, blob));
  if (recipient != GmEnvelopeBuild::kOk) return recipient;
  const std::vector<BYTE> der = gm::EncodeDer(message.get(), i2d_GM_SM2P7EnvelopedData);
  if (der.empty()) return GmEnvelopeBuild::kFailed;
  out = frame::ToBase64(der.data(), der.size());
  return GmEnvelopeBuild::kOk;
}

GmEnvelopeParse ParseGMEnvelopedData(const char* message, CString& serialOut, CString& contentOut, CString& keyOut,
                                     ULONG* algIdOut, BYTE param[kGMCipherParamSize]) {
  serialOut = "";
  contentOut = "";
  keyOut = "";
  gm::EnvelopedMessagePtr msg(gm::DecodeBase64Message(message, d2i_GM_SM2P7EnvelopedData));
  if (!msg) return GmEnvelopeParse::kNotMessage;
  if (!gm::ObjectIs(msg->type, gm::kOidEnvelopedData)) return GmEnvelopeParse::kWrongType;
  const GM_ENVELOPEDDATA* data = msg->endata;
  const X509_ALGOR* alg = data->encryptedcontentinfo->algorithm;
  if (algIdOut) *algIdOut = GMSymmAlgIdOf(alg->algorithm);
  CopyParam(alg->parameter, param);
  if (!gm::ReadEncryptedContent(data->encryptedcontentinfo, contentOut)) return GmEnvelopeParse::kNoContent;
  return gm::ReadFirstRecipient(data->recipientinfo, serialOut, keyOut);
}
