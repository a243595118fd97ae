#include "sm2/gm/gm_signed_data.h"

#include <string>
#include <vector>

#include "codecs/base64.h"
#include "frame/export_args.h"
#include "sm2/gm/gm_message.h"
#include "sm2/gm/gm_oid.h"
#include "sm2/gm/gm_signature.h"

namespace {

const char* DigestOid(int choice) {
  switch (choice) {
    case kGMDigestSm3:
      return gm::kOidSm3;
    case kGMDigestSha1:
      return gm::kOidSha1;
    case kGMDigestSha256:
      return gm::kOidSha256;
    default:
      return nullptr;
  }
}

// An algorithm identifier with an absent parameters field.
bool SetAlgorithm(X509_ALGOR* alg, const char* oid) {
  platform::Asn1ObjPtr obj = gm::MakeObject(oid);
  if (!obj || !X509_ALGOR_set0(alg, obj.get(), V_ASN1_UNDEF, nullptr)) return false;
  obj.release();
  return true;
}

bool AddDigestAlgorithm(GM_SignData* sign, const char* oid) {
  platform::X509AlgorPtr alg(X509_ALGOR_new());
  if (!alg || !SetAlgorithm(alg.get(), oid) || !sk_X509_ALGOR_push(sign->md_algs, alg.get())) return false;
  alg.release();
  return true;
}

bool AddCertificate(GM_SignData* sign, const BYTE* der, int len, X509** added) {
  const unsigned char* p = der;
  platform::X509Ptr cert(d2i_X509(nullptr, &p, len));
  if (!cert) return false;
  if (!sign->cert) sign->cert = sk_X509_new_null();
  if (!sign->cert || !sk_X509_push(sign->cert, cert.get())) return false;
  *added = cert.release();
  return true;
}

bool AddSignerInfo(GM_SignData* sign, X509* cert, const char* digestOid, const BYTE* blob) {
  std::vector<BYTE> sigDer;
  if (EncodeGMSM2Signature(blob, sigDer) != 0) return false;
  platform::Pkcs7SignerInfoPtr si(PKCS7_SIGNER_INFO_new());
  if (!si || !ASN1_INTEGER_set(si->version, 1)) return false;
  PKCS7_ISSUER_AND_SERIAL* ias = si->issuer_and_serial;
  if (!X509_NAME_set(&ias->issuer, X509_get_issuer_name(cert))) return false;
  ASN1_INTEGER* serial = ASN1_INTEGER_dup(X509_get0_serialNumber(cert));
  if (!serial) return false;
  ASN1_INTEGER_free(ias->serial);
  ias->serial = serial;
  if (!SetAlgorithm(si->digest_alg, digestOid) || !SetAlgorithm(si->digest_enc_alg, gm::kOidSm2Sign)) {
    return false;
  }
  if (!ASN1_OCTET_STRING_set(si->enc_digest, sigDer.data(), static_cast<int>(sigDer.size()))) return false;
  if (!sk_PKCS7_SIGNER_INFO_push(sign->signer_info, si.get())) return false;
  si.release();
  return true;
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
  const char* digestOid = DigestOid(digestChoice);
  if (!digestOid) return GmBuild::kUnknownDigest;
  gm::MessagePtr message(GM_SM2P7Signature_new());
  if (!message) return GmBuild::kNoMessage;
  if (InitGMSignedData(message.get()) != GmInit::kOk) return GmBuild::kFailed;
  GM_SignData* sign = message->sign;
  X509* signer = nullptr;
  if (!SetContent(message.get(), data, dataLen, detached != 0) ||
      !AddCertificate(sign, cert, certLen, &signer) || !AddDigestAlgorithm(sign, digestOid) ||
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
  CBase64Coder coder;
  coder.Decode(message ? message : "");
  const unsigned char* p = coder.DecodedData();
  gm::MessagePtr msg(d2i_GM_SM2P7Signature(nullptr, &p, static_cast<long>(coder.DecodedLength())));
  if (!msg) return GmParse::kNotMessage;
  if (!gm::ObjectIs(msg->type, gm::kOidSignedData)) return GmParse::kNotSignedData;
  const GM_SignData* sign = msg->sign;
  const PKCS7_SIGNER_INFO* signer = sk_PKCS7_SIGNER_INFO_value(sign->signer_info, 0);
  if (!signer) return GmParse::kNoSigner;
  if (!gm::ObjectIs(signer->digest_enc_alg->algorithm, gm::kOidSm2Sign)) return GmParse::kNotSm2;
  const X509* cert = sign->cert ? sk_X509_value(sign->cert, 0) : nullptr;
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
  if (digestChoice) {
    *digestChoice = gm::ObjectIs(signer->digest_alg->algorithm, gm::kOidSha1) ? kGMDigestSha1 : kGMDigestSm3;
  }
  return GmParse::kOk;
}
