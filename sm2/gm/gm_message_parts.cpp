#include "sm2/gm/gm_message_parts.h"

#include <vector>

#include "codecs/hex.h"
#include "frame/export_args.h"
#include "keys/abi/skf_types.h"
#include "platform/openssl/der_tlv.h"
#include "sm2/gm/gm_asn1.h"
#include "sm2/gm/gm_cipher.h"
#include "sm2/gm/gm_oid.h"
#include "sm2/gm/gm_signed_data.h"

namespace gm {

namespace {

// The serial text's 2048-character buffer holds 1023 octets.
constexpr size_t kMaxSerialOctets = 1023;

bool SetIssuerAndSerial(PKCS7_ISSUER_AND_SERIAL* ias, const X509* cert) {
  if (!X509_NAME_set(&ias->issuer, X509_get_issuer_name(cert))) return false;
  ASN1_INTEGER* serial = ASN1_INTEGER_dup(X509_get0_serialNumber(cert));
  if (!serial) return false;
  ASN1_INTEGER_free(ias->serial);
  ias->serial = serial;
  return true;
}

bool SerialText(const ASN1_INTEGER* serial, std::string& out) {
  const std::vector<BYTE> der = EncodeDer(serial, i2d_ASN1_INTEGER);
  const auto content = platform::DerContent(der);
  if (!content || content->size() > kMaxSerialOctets) return false;
  std::string text(2 * content->size() + 1, '\0');
  text.resize(static_cast<size_t>(BytesToHex(text.data(), content->data(), static_cast<int>(content->size()))));
  out = std::move(text);
  return true;
}

}  // namespace

const char* DigestOid(int choice) {
  switch (choice) {
    case kGMDigestSm3:
      return kOidSm3;
    case kGMDigestSha1:
      return kOidSha1;
    case kGMDigestSha256:
      return kOidSha256;
    default:
      return nullptr;
  }
}

int DeclaredDigest(const PKCS7_SIGNER_INFO* signer) {
  const ASN1_OBJECT* digest = signer->digest_alg->algorithm;
  if (ObjectIs(digest, kOidSm3)) return kGMDigestSm3;
  if (ObjectIs(digest, kOidSha1)) return kGMDigestSha1;
  return kGMDigestOther;
}

bool SetAlgorithm(X509_ALGOR* alg, const char* oid) {
  platform::Asn1ObjPtr obj = MakeObject(oid);
  if (!obj || !X509_ALGOR_set0(alg, obj.get(), V_ASN1_UNDEF, nullptr)) return false;
  obj.release();
  return true;
}

bool AddDigestAlgorithm(STACK_OF(X509_ALGOR) * algs, const char* oid) {
  platform::X509AlgorPtr alg(X509_ALGOR_new());
  if (!alg || !SetAlgorithm(alg.get(), oid) || !sk_X509_ALGOR_push(algs, alg.get())) return false;
  alg.release();
  return true;
}

bool AddCertificate(STACK_OF(X509) * *certs, const BYTE* der, int len, X509** added) {
  const unsigned char* p = der;
  platform::X509Ptr cert(d2i_X509(nullptr, &p, len));
  if (!cert) return false;
  if (!*certs) *certs = sk_X509_new_null();
  if (!*certs || !sk_X509_push(*certs, cert.get())) return false;
  *added = cert.release();
  return true;
}

bool AddSignerInfo(STACK_OF(PKCS7_SIGNER_INFO) * infos, const X509* cert, const char* digestOid, const BYTE* encDigest,
                   int encDigestLen) {
  platform::Pkcs7SignerInfoPtr si(PKCS7_SIGNER_INFO_new());
  if (!si || !ASN1_INTEGER_set(si->version, 1) || !SetIssuerAndSerial(si->issuer_and_serial, cert)) return false;
  if (!SetAlgorithm(si->digest_alg, digestOid) || !SetAlgorithm(si->digest_enc_alg, kOidSm2Sign)) return false;
  if (!ASN1_OCTET_STRING_set(si->enc_digest, encDigest, encDigestLen)) return false;
  if (!sk_PKCS7_SIGNER_INFO_push(infos, si.get())) return false;
  si.release();
  return true;
}

RecipientBuild AddRecipientInfo(STACK_OF(PKCS7_RECIP_INFO) * infos, const BYTE* certDer, int certLen,
                                const BYTE* blob) {
  platform::Pkcs7RecipInfoPtr ri(PKCS7_RECIP_INFO_new());
  if (!ri) return RecipientBuild::kNoInfo;
  const unsigned char* p = certDer;
  platform::X509Ptr cert(d2i_X509(nullptr, &p, certLen));
  if (!cert) {
    ERR_clear_error();
    return RecipientBuild::kFailed;
  }
  if (!ASN1_INTEGER_set(ri->version, 1) || !SetIssuerAndSerial(ri->issuer_and_serial, cert.get()) ||
      !SetAlgorithm(ri->key_enc_algor, kOidSm2Encrypt)) {
    return RecipientBuild::kFailed;
  }
  std::vector<BYTE> key;
  if (EncodeGMSM2Cipher(blob, key) != 0) return RecipientBuild::kNoCipher;
  if (!ASN1_OCTET_STRING_set(ri->enc_key, key.data(), static_cast<int>(key.size())) ||
      !sk_PKCS7_RECIP_INFO_push(infos, ri.get())) {
    return RecipientBuild::kFailed;
  }
  ri.release();
  return RecipientBuild::kDone;
}

GmEnvelopeParse ReadFirstRecipient(const STACK_OF(PKCS7_RECIP_INFO) * infos, CString& serialOut, CString& keyOut) {
  const PKCS7_RECIP_INFO* ri = sk_PKCS7_RECIP_INFO_value(infos, 0);
  if (!ri) return GmEnvelopeParse::kNoRecipient;
  std::string serial;
  if (!SerialText(ri->issuer_and_serial->serial, serial)) return GmEnvelopeParse::kLongSerial;
  serialOut = serial;
  BYTE blob[kSm2CipherBlobSize];
  if (DecodeGMSM2Cipher(ASN1_STRING_get0_data(ri->enc_key), ASN1_STRING_length(ri->enc_key), blob) != 0) {
    return GmEnvelopeParse::kBadKey;
  }
  keyOut = frame::ToBase64(blob, sizeof blob);
  return GmEnvelopeParse::kOk;
}

bool SetEncryptedContent(GM_EncryptedContentInfo* info, const char* algorithmOid, const BYTE* param,
                         const BYTE* content, int contentLen) {
  if (param) {
    platform::Asn1ObjPtr obj = MakeObject(algorithmOid);
    platform::Asn1OctetPtr octets(ASN1_OCTET_STRING_new());
    if (!obj || !octets || !ASN1_OCTET_STRING_set(octets.get(), param, sizeof(BLOCKCIPHERPARAM)) ||
        !X509_ALGOR_set0(info->algorithm, obj.get(), V_ASN1_OCTET_STRING, octets.get())) {
      return false;
    }
    obj.release();
    octets.release();
  } else if (!SetAlgorithm(info->algorithm, algorithmOid)) {
    return false;
  }
  platform::Asn1OctetPtr data(ASN1_OCTET_STRING_new());
  if (!data || !ASN1_OCTET_STRING_set(data.get(), content, contentLen)) return false;
  ASN1_OCTET_STRING_free(info->encryptedContent);
  info->encryptedContent = data.release();
  return true;
}

bool ReadEncryptedContent(const GM_EncryptedContentInfo* info, CString& contentOut) {
  const ASN1_OCTET_STRING* data = info->encryptedContent;
  if (!data || ASN1_STRING_length(data) <= 0) return false;
  contentOut = frame::ToBase64(ASN1_STRING_get0_data(data), static_cast<size_t>(ASN1_STRING_length(data)));
  return true;
}

const X509* NamedCertificate(const STACK_OF(X509) * certs, const PKCS7_ISSUER_AND_SERIAL* ias) {
  for (int i = 0; i < sk_X509_num(certs); ++i) {
    const X509* cert = sk_X509_value(certs, i);
    if (ASN1_INTEGER_cmp(X509_get0_serialNumber(cert), ias->serial) == 0 &&
        X509_NAME_cmp(X509_get_issuer_name(cert), ias->issuer) == 0) {
      return cert;
    }
  }
  return nullptr;
}

}  // namespace gm
