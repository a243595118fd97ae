#include "sm2/gm/gm_signed_enveloped_data.h"

#include <vector>

#include "frame/export_args.h"
#include "sm2/gm/gm_asn1.h"
#include "sm2/gm/gm_cipher.h"
#include "sm2/gm/gm_message_parts.h"
#include "sm2/gm/gm_oid.h"
#include "sm2/gm/gm_signed_data.h"

GmInit InitGMSignedAndEnvelopedData(GM_SM2P7SignedAnEnvelopedData* message) {
  return gm::InitEnvelopeMessage(message, GM_SignedAnEnvelopedData_new, GM_SignedAnEnvelopedData_free,
                                 gm::kOidSignedEnvelopedData, gm::kOidData);
}

GmSignedEnvelopeBuild BuildGMSignedAndEnvelopedData(const BYTE* encSignature, int encSignatureLen, int digestChoice,
                                                    const BYTE* signerCert, int signerCertLen, const BYTE* encContent,
                                                    int encContentLen, const BYTE* blob, int blobLen,
                                                    const BYTE* recipientCert, int recipientCertLen, CString& out) {
  using Build = GmSignedEnvelopeBuild;
  if (!encSignature || encSignatureLen <= 0 || !signerCert || signerCertLen <= 0 || !encContent || encContentLen <= 0 ||
      !blob || blobLen < kSm2CipherBlobSize || !recipientCert || recipientCertLen <= 0) {
    return Build::kMissingArgument;
  }
  const char* digestOid = gm::DigestOid(digestChoice);
  if (!digestOid) return Build::kUnknownDigest;
  gm::SignedEnvelopedMessagePtr message(GM_SM2P7SignedAnEnvelopedData_new());
  if (!message) return Build::kNoMessage;
  if (InitGMSignedAndEnvelopedData(message.get()) != GmInit::kOk) return Build::kFailed;
  GM_SignedAnEnvelopedData* data = message->endata;
  X509* signer = nullptr;
  if (!gm::AddCertificate(&data->cert, signerCert, signerCertLen, &signer) ||
      !gm::AddDigestAlgorithm(data->md_algs, digestOid) ||
      !gm::AddSignerInfo(data->signer_info, signer, digestOid, encSignature, encSignatureLen) ||
      !gm::SetEncryptedContent(data->encryptedcontentinfo, gm::kOidSm1, nullptr, encContent, encContentLen)) {
    return Build::kFailed;
  }
  const auto recipient =
      gm::BuildResultOf<Build>(gm::AddRecipientInfo(data->recipientinfo, recipientCert, recipientCertLen, blob));
  if (recipient != Build::kOk) return recipient;
  const std::vector<BYTE> der = gm::EncodeDer(message.get(), i2d_GM_SM2P7SignedAnEnvelopedData);
  if (der.empty()) return Build::kFailed;
  out = frame::ToBase64(der.data(), der.size());
  return Build::kOk;
}

GmEnvelopeParse ParseGMSignedAndEnvelopedData(const char* message, CString& serialOut, CString& contentOut,
                                              CString& keyOut, CString& certOut, CString& signatureOut,
                                              int* digestChoice) {
  for (CString* s : {&serialOut, &contentOut, &keyOut, &certOut, &signatureOut}) *s = "";
  gm::SignedEnvelopedMessagePtr msg(gm::DecodeBase64Message(message, d2i_GM_SM2P7SignedAnEnvelopedData));
  if (!msg) return GmEnvelopeParse::kNotMessage;
  if (!gm::ObjectIs(msg->type, gm::kOidSignedEnvelopedData)) return GmEnvelopeParse::kWrongType;
  const GM_SignedAnEnvelopedData* data = msg->endata;
  if (!gm::ReadEncryptedContent(data->encryptedcontentinfo, contentOut)) return GmEnvelopeParse::kNoContent;
  const GmEnvelopeParse recipient = gm::ReadFirstRecipient(data->recipientinfo, serialOut, keyOut);
  if (recipient != GmEnvelopeParse::kOk) return recipient;
  const PKCS7_SIGNER_INFO* signer = sk_PKCS7_SIGNER_INFO_value(data->signer_info, 0);
  if (!signer) return GmEnvelopeParse::kNoSigner;
  const X509* cert = gm::NamedCertificate(data->cert, signer->issuer_and_serial);
  if (!cert) return GmEnvelopeParse::kNoCertificate;
  const std::vector<BYTE> certDer = gm::EncodeDer(cert, i2d_X509);
  if (certDer.empty()) return GmEnvelopeParse::kNoCertificate;
  certOut = frame::ToBase64(certDer.data(), certDer.size());
  signatureOut = frame::ToBase64(ASN1_STRING_get0_data(signer->enc_digest),
                                 static_cast<size_t>(ASN1_STRING_length(signer->enc_digest)));
  if (digestChoice) *digestChoice = gm::DeclaredDigest(signer);
  return GmEnvelopeParse::kOk;
}
