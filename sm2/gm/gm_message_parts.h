// Pieces that the GM/T 0010 builders and parsers share: algorithm
// identifiers, certificates, signer and recipient infos, and whole messages
// as Base64 text.
#pragma once

#include <openssl/err.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>

#include <memory>
#include <span>
#include <string>

#include "codecs/base64.h"
#include "platform/openssl/der_tlv.h"
#include "platform/win32/CString.h"
#include "platform/win32/types.h"
#include "sm2/gm/gm_envelope_asn1.h"
#include "sm2/gm/gm_envelope_results.h"
#include "sm2/gm/gm_message.h"
#include "sm2/gm/gm_oid.h"

namespace gm {

// The digest identifier of a digest choice (kGMDigestSm3, kGMDigestSha1,
// kGMDigestSha256); null for any other choice.
const char* DigestOid(int choice);
// The digest a signer declares: kGMDigestSm3, kGMDigestSha1, or
// kGMDigestOther for any other.
int DeclaredDigest(const PKCS7_SIGNER_INFO* signer);

// Sets an algorithm identifier with an absent parameters field.
bool SetAlgorithm(X509_ALGOR* alg, const char* oid);
bool AddDigestAlgorithm(STACK_OF(X509_ALGOR) * algs, const char* oid);

// Decodes a certificate and appends it to *certs (made when absent); *added
// is the certificate, owned by the stack.
bool AddCertificate(STACK_OF(X509) * *certs, const BYTE* der, int len, X509** added);

// Appends a version-1 signer info naming cert by issuer and serial, with the
// digest identifier, SM2 signature and encDigest as its encrypted digest.
bool AddSignerInfo(STACK_OF(PKCS7_SIGNER_INFO) * infos, const X509* cert, const char* digestOid, const BYTE* encDigest,
                   int encDigestLen);

enum class RecipientBuild { kDone, kNoInfo, kNoCipher, kFailed };

// Appends a version-1 recipient info for the certificate's DER: issuer and
// serial of the certificate, SM2 encryption, and the DER GM_SM2Cipher of the
// 256-byte cipher blob as its encrypted key.  kNoInfo when the info cannot
// be made, kNoCipher when the cipher cannot (see EncodeGMSM2Cipher),
// kFailed for any other step (a certificate that does not decode included).
RecipientBuild AddRecipientInfo(STACK_OF(PKCS7_RECIP_INFO) * infos, const BYTE* certDer, int certLen, const BYTE* blob);

// A builder's result for the recipient step (GmEnvelopeBuild or
// GmSignedEnvelopeBuild).
template <typename Build>
Build BuildResultOf(RecipientBuild result) {
  switch (result) {
    case RecipientBuild::kDone:
      return Build::kOk;
    case RecipientBuild::kNoInfo:
      return Build::kNoRecipient;
    case RecipientBuild::kNoCipher:
      return Build::kNoCipher;
    case RecipientBuild::kFailed:
      break;
  }
  return Build::kFailed;
}

// The first recipient: its serial number's DER content octets as upper-case
// hexadecimal into serialOut (at most 1023 octets, else kLongSerial), then
// its encrypted key as the Base64 of a 256-byte cipher blob into keyOut
// (kBadKey when it is no GM_SM2Cipher).  kNoRecipient when there is none.
GmEnvelopeParse ReadFirstRecipient(const STACK_OF(PKCS7_RECIP_INFO) * infos, CString& serialOut, CString& keyOut);

// The start of an envelope message: type, and as endata a new inner
// structure with version 1 and the content type of its encrypted content.
// kNoInner when the structure cannot be made, kNoVersion when the version
// cannot be set
// (the message is then left as it was).
template <typename Message, typename Inner>
GmInit InitEnvelopeMessage(Message* message, Inner* (*make)(), void (*release)(Inner*), const char* type,
                           const char* contentType) {
  std::unique_ptr<Inner, void (*)(Inner*)> data(make(), release);
  platform::Asn1ObjPtr typeObject = MakeObject(type);
  if (!data || !typeObject || !SetObject(&data->encryptedcontentinfo->content_type, contentType)) {
    return GmInit::kNoInner;
  }
  if (!ASN1_INTEGER_set(data->version, 1)) return GmInit::kNoVersion;
  ASN1_OBJECT_free(message->type);
  message->type = typeObject.release();
  release(message->endata);
  message->endata = data.release();
  return GmInit::kOk;
}

// Sets the encrypted content, its algorithm identifier and, when param is
// given, the 44-byte parameter record as the algorithm's OCTET STRING
// parameters (else the parameters are absent).
bool SetEncryptedContent(GM_EncryptedContentInfo* info, const char* algorithmOid, const BYTE* param,
                         const BYTE* content, int contentLen);

// The encrypted content as Base64 into contentOut; false when it is absent
// or empty.
bool ReadEncryptedContent(const GM_EncryptedContentInfo* info, CString& contentOut);

// The first certificate that the issuer and serial number name; null when
// none does.
const X509* NamedCertificate(const STACK_OF(X509) * certs, const PKCS7_ISSUER_AND_SERIAL* ias);

// The item that a Base64 text decodes to, when the bytes are exactly one DER
// value with definite lengths throughout (IsWholeDer) that the item reads
// whole; null otherwise.
template <typename T>
T* DecodeBase64Message(const char* text, T* (*d2i)(T**, const unsigned char**, long)) {
  CBase64Coder coder;
  coder.Decode(text ? text : "");
  const std::span<const BYTE> der(coder.DecodedData(), coder.DecodedLength());
  if (!platform::IsWholeDer(der)) return nullptr;
  const unsigned char* p = der.data();
  T* item = d2i(nullptr, &p, static_cast<long>(der.size()));
  if (!item) ERR_clear_error();
  return item;
}

}  // namespace gm
