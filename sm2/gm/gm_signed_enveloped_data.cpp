#include "sm2/gm/gm_signed_enveloped_data.h"

#include <vector>

#include "sm2/gm/gm_asn1.h"
#include "sm2/gm/gm_cipher.h"
#include "sm2/gm/gm_message_parts.h"
#include "sm2/gm/gm_oid.h"

namespace {

constexpr int kBuildFailed = -6;

}  // namespace

int InitGMSignedAndEnvelopedData(GM_SM2P7SignedAnEnvelopedData* message) {
  return gm::InitEnvelopeMessage(message, GM_SignedAnEnvelopedData_new, GM_SignedAnEnvelopedData_free,
                                 gm::kOidSignedEnvelopedData, gm::kOidData);
}

int BuildGMSignedAndEnvelopedData(const BYTE* encSignature, int encSignatureLen, int digestChoice,
                                  const BYTE* signerCert, int signerCertLen, const BYTE* encContent, int encContentLen,
                                  const BYTE* blob, int blobLen, const BYTE* recipientCert, int recipientCertLen,
                                  CString& out) {
  if (!encSignature || encSignatureLen <= 0 || !signerCert || signerCertLen <= 0 || !encContent || encContentLen <= 0 ||
      !blob || blobLen < kSm2CipherBlobSize || !recipientCert || recipientCertLen <= 0) {
    return -1;
  }
  const char* digestOid = gm::DigestOid(digestChoice);
  if (!digestOid) return -2;
  gm::SignedEnvelopedMessagePtr message(GM_SM2P7SignedAnEnvelopedData_new());
  if (!message) return -5;
  if (InitGMSignedAndEnvelopedData(message.get()) != 0) return kBuildFailed;
  GM_SignedAnEnvelopedData* data = message->endata;
  X509* signer = nullptr;
  if (!gm::AddCertificate(&data->cert, signerCert, signerCertLen, &signer) ||
      !gm::AddDigestAlgorithm(data->md_algs, digestOid) ||
      !gm::AddSignerInfo(data->signer_info, signer, digestOid, encSignature, encSignatureLen) ||
      !gm::SetEncryptedContent(data->encryptedcontentinfo, gm::kOidSm1, nullptr, encContent, encContentLen)) {
    return kBuildFailed;
  }
  const int recipient = gm::RecipientBuildCode(
      gm::AddRecipientInfo(data->recipientinfo, recipientCert, recipientCertLen, blob), kBuildFailed);
  if (recipient != 0) return recipient;
  const std::vector<BYTE> der = gm::EncodeDer(message.get(), i2d_GM_SM2P7SignedAnEnvelopedData);
  if (der.empty()) return kBuildFailed;
  out = gm::Base64(der.data(), der.size());
  return 0;
}

int ParseGMSignedAndEnvelopedData(const char* message, CString& serialOut, CString& contentOut, CString& keyOut,
                                  CString& certOut, CString& signatureOut) {
  for (CString* s : {&serialOut, &contentOut, &keyOut, &certOut, &signatureOut}) *s = "";
  gm::SignedEnvelopedMessagePtr msg(gm::DecodeBase64Message(message, d2i_GM_SM2P7SignedAnEnvelopedData));
  if (!msg) return -1;
  if (!gm::ObjectIs(msg->type, gm::kOidSignedEnvelopedData)) return -2;
  const GM_SignedAnEnvelopedData* data = msg->endata;
  if (!gm::ReadEncryptedContent(data->encryptedcontentinfo, contentOut)) return -3;
  const int recipient = gm::RecipientReadCode(gm::ReadFirstRecipient(data->recipientinfo, serialOut, keyOut));
  if (recipient != 0) return recipient;
  const PKCS7_SIGNER_INFO* signer = sk_PKCS7_SIGNER_INFO_value(data->signer_info, 0);
  if (!signer) return -4;
  const X509* cert = gm::NamedCertificate(data->cert, signer->issuer_and_serial);
  if (!cert) return -6;
  const std::vector<BYTE> certDer = gm::EncodeDer(cert, i2d_X509);
  if (certDer.empty()) return -6;
  certOut = gm::Base64(certDer.data(), certDer.size());
  signatureOut = gm::Base64(signer->enc_digest);
  return 0;
}
