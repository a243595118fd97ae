#include "sm2/gm/gm_signed_data.h"

#include <string>
#include <vector>

#include "codecs/base64.h"
#include "frame/export_args.h"
#include "sm2/gm/gm_message.h"
#include "sm2/gm/gm_message_parts.h"
#include "sm2/gm/gm_oid.h"
#include "sm2/gm/gm_signature.h"

namespace {

bool AddSignerInfo(GM_SignData* sign, const X509* cert, const char* digestOid, const BYTE* blob) {
  std::vector<BYTE> sigDer;
  return EncodeGMSM2Signature(blob, sigDer) == 0 &&
         gm::AddSignerInfo(sign->signer_info, cert, digestOid, sigDer.data(), static_cast<int>(sigDer.size()));
}

bool SetContent(GM_SM2P7Signature* message, const BYTE* data, int len, bool detached) {
  if (detached) {
    DropGMSignedContent(message, 1);
    // The content info still names its type; the data itself travels apart.
    platform::Asn1ObjPtr type = gm::MakeObject(gm::kOidData);
    if (!type) return false;
    GM_ContentInfo* contents = message->sign->contents;
    ASN1_OBJECT_free(contents->type);
    contents->type = type.release();
    return true;
  }
  DropGMSignedContent(message, 0);
  return NewGMDataContent(message) == 0 && ASN1_OCTET_STRING_set(message->sign->contents->data, data, len);
}

}  // namespace

GmBuild BuildGMSignedData(const BYTE* data, int dataLen, BYTE detached, int digestChoice, const BYTE* cert, int certLen,
                          const BYTE* signature, int signatureLen, CString& out) {
  if (!data || dataLen <= 0 || !cert || certLen <= 0 || !signature || signatureLen < kSm2SignatureBlobSize) {
    return GmBuild::kMissingArgument;
  }
  const char* digestOid = gm::DigestOid(digestChoice);
  if (!digestOid) return GmBuild::kUnknownDigest;
  gm::MessagePtr message(GM_SM2P7Signature_new());
  if (!message) return GmBuild::kNoMessage;
  if (InitGMSignedData(message.get()) != GmInit::kOk) return GmBuild::kFailed;
  GM_SignData* sign = message->sign;
  X509* signer = nullptr;
  if (!SetContent(message.get(), data, dataLen, detached != 0) ||
      !gm::AddCertificate(&sign->cert, cert, certLen, &signer) || !gm::AddDigestAlgorithm(sign->md_algs, digestOid) ||
      !AddSignerInfo(sign, signer, digestOid, signature)) {
    return GmBuild::kFailed;
  }
  std::vector<BYTE> der = gm::EncodeDer(message.get(), i2d_GM_SM2P7Signature);
  if (der.empty()) return GmBuild::kFailed;
  out = frame::ToBase64(der.data(), der.size());
  return GmBuild::kOk;
}

GmParse ParseGMSignedData(const char* message, BYTE detached, CString& certOut, CString& contentOut,
                          CString& signatureOut, int* digestChoice) {
  gm::MessagePtr msg(gm::DecodeBase64Message(message, d2i_GM_SM2P7Signature));
  if (!msg) return GmParse::kNotMessage;
  if (!gm::ObjectIs(msg->type, gm::kOidSignedData)) return GmParse::kNotSignedData;
  const GM_SignData* sign = msg->sign;
  const PKCS7_SIGNER_INFO* signer = sk_PKCS7_SIGNER_INFO_value(sign->signer_info, 0);
  if (!signer) return GmParse::kNoSigner;
  if (!gm::ObjectIs(signer->digest_enc_alg->algorithm, gm::kOidSm2Sign)) return GmParse::kNotSm2;
  const X509* cert = gm::NamedCertificate(sign->cert, signer->issuer_and_serial);
  if (!cert) return GmParse::kNoCertificate;
  std::vector<BYTE> certDer = gm::EncodeDer(cert, i2d_X509);
  if (certDer.empty()) return GmParse::kNoCertificate;
  BYTE blob[kSm2SignatureBlobSize];
  const ASN1_OCTET_STRING* encDigest = signer->enc_digest;
  if (DecodeGMSM2Signature(ASN1_STRING_get0_data(encDigest), ASN1_STRING_length(encDigest), blob) != 0) {
    return GmParse::kBadSignature;
  }
  std::string content;
  if (!detached) {
    const ASN1_OCTET_STRING* data = sign->contents->data;
    if (!data) return GmParse::kNoContent;
    content = frame::ToBase64(ASN1_STRING_get0_data(data), static_cast<size_t>(ASN1_STRING_length(data)));
  }
  certOut = frame::ToBase64(certDer.data(), certDer.size());
  signatureOut = frame::ToBase64(blob, sizeof blob);
  contentOut = content;
  if (digestChoice) *digestChoice = gm::DeclaredDigest(signer);
  return GmParse::kOk;
}
