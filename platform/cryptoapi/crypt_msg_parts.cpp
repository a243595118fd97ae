/*
 * Checks the parameter structures of the message calls, turns them into inputs for the signing and
 * enveloping code, and hands results back by the size-then-bytes convention. Parameters that ask
 * for something unsupported are refused with nullopt instead of being ignored. Functions that take
 * a buffer store the needed size in *pcbOut before they test the buffer, so a call that fails for
 * lack of room still reports the size. Spans and raw pointers passed between these helpers borrow
 * memory, so their owners must live until the call using them returns.
 */
#include "platform/cryptoapi/crypt_msg_parts.h"

#include <climits>
#include <cstring>

#include "platform/cryptoapi/crypt_keys.h"

namespace platform {

X509Ptr X509OfContext(PCCERT_CONTEXT cert) {
  if (!cert || !cert->pbCertEncoded) return nullptr;
  // d2i_X509 advances the pointer it is given, so a copy goes in and the context stays unchanged.
  // The result is a separate object that doesn't depend on the context's lifetime.
  const unsigned char* p = cert->pbCertEncoded;
  return X509Ptr(d2i_X509(nullptr, &p, static_cast<long>(cert->cbCertEncoded)));
}

PCCERT_CONTEXT ContextOfDer(const Bytes& der) {
  return CertCreateCertificateContext(kMsgEncoding, der.data(), static_cast<DWORD>(der.size()));
}

std::optional<std::span<const uint8_t>> JoinPieces(DWORD count, const BYTE* const pieces[], const DWORD lengths[],
                                                   Bytes& storage) {
  // Zero pieces are valid empty content, and the arrays may then be null.
  if (count == 0) return std::span<const uint8_t>();
  if (!pieces || !lengths) return std::nullopt;
  for (DWORD i = 0; i < count; ++i)
    if (!pieces[i] && lengths[i] != 0) return std::nullopt;
  // A single piece is not copied: the span refers to the caller's memory and storage stays
  // untouched.
  if (count == 1) return std::span<const uint8_t>(pieces[0], lengths[0]);
  // The pieces are appended and the span covers all of storage, so storage must come in empty and
  // must not change while the span is used. Lengths 3, 0 and 5 give a span of 8 bytes.
  for (DWORD i = 0; i < count; ++i) storage.insert(storage.end(), pieces[i], pieces[i] + lengths[i]);
  return std::span<const uint8_t>(storage);
}

BOOL DeliverBlob(std::span<const uint8_t> blob, BYTE* out, DWORD* pcbOut) {
  return DeliverPieces(std::span<const std::span<const uint8_t>>(&blob, 1), out, pcbOut);
}

BOOL DeliverPieces(std::span<const std::span<const uint8_t>> pieces, BYTE* out, DWORD* pcbOut) {
  size_t size = 0;
  for (std::span<const uint8_t> piece : pieces) size += piece.size();
  if (!pcbOut || size > UINT32_MAX) return FALSE;
  // *pcbOut carries the room in and the size out, so it is read before being overwritten. With
  // room 10 and pieces of 5 and 7 bytes it becomes 12, the call fails and out is not written.
  const DWORD room = *pcbOut;
  *pcbOut = static_cast<DWORD>(size);
  if (!out) return TRUE;
  if (room < size) return FALSE;
  for (std::span<const uint8_t> piece : pieces) {
    // An empty span may have a null pointer, which memcpy must not get even for zero bytes.
    if (!piece.empty()) std::memcpy(out, piece.data(), piece.size());
    out += piece.size();
  }
  return TRUE;
}

BOOL DeliverPkcs7(PKCS7* p7, BYTE* out, DWORD* pcbOut) {
  // A null argument counts as length 0 and so fails together with an encoding error. With a null
  // output i2d_PKCS7 only measures.
  const int len = p7 && pcbOut ? i2d_PKCS7(p7, nullptr) : 0;
  if (len <= 0) return FALSE;
  const DWORD room = *pcbOut;
  *pcbOut = static_cast<DWORD>(len);
  if (!out) return TRUE;
  if (room < static_cast<DWORD>(len)) return FALSE;
  // i2d_PKCS7 moves the pointer past what it wrote. The second encoding has to match the measured
  // length or the call fails.
  unsigned char* p = out;
  return i2d_PKCS7(p7, &p) == len ? TRUE : FALSE;
}

BOOL DeliverSize(size_t size, DWORD* pcbOut) {
  if (!pcbOut || size > UINT32_MAX) return FALSE;
  *pcbOut = static_cast<DWORD>(size);
  return TRUE;
}

namespace {

// The signer, its key and the message's certificates of signing parameters,
// as a request over content.
struct ParaSigner {
  PkeyPtr key;
  X509Ptr cert;
  std::vector<X509Ptr> owned;
  // Raw pointers to the objects held by owned, in the same order. Moving the struct keeps them
  // valid because the X509 objects themselves stay in place.
  std::vector<X509*> certs;
  HashKind hash{};

  // The request carries raw pointers to the key and certificate, so this signer must outlive it.
  SignRequest Request(std::span<const uint8_t> content, bool detached) const {
    return {key.get(), cert.get(), certs, hash, content, detached};
  }
};

std::optional<ParaSigner> SignerOfPara(const CRYPT_SIGN_MESSAGE_PARA* para) {
  if (!para || para->dwMsgEncodingType != kMsgEncoding || !para->pSigningCert || !para->HashAlgorithm.pszObjId ||
      para->cAuthAttr != 0 || para->cUnauthAttr != 0 || para->cMsgCrl != 0 || para->dwInnerContentType != 0 ||
      (para->cMsgCert != 0 && !para->rgpMsgCert)) {
    return std::nullopt;
  }
  auto hash = HashKindOfOid(para->HashAlgorithm.pszObjId);
  ParaSigner signer{PrivateKeyOfCert(para->pSigningCert), X509OfContext(para->pSigningCert), {}, {}, {}};
  if (!hash || !signer.cert || !signer.key) return std::nullopt;
  signer.hash = *hash;
  // One certificate that can't be parsed fails the whole call; the message is never built with a
  // shorter list.
  for (DWORD i = 0; i < para->cMsgCert; ++i) {
    signer.owned.push_back(X509OfContext(para->rgpMsgCert[i]));
    if (!signer.owned.back()) return std::nullopt;
    signer.certs.push_back(signer.owned.back().get());
  }
  return signer;
}

}  // namespace

std::optional<SignedDataParts> SignWithPara(const CRYPT_SIGN_MESSAGE_PARA* para, std::span<const uint8_t> content,
                                            bool detached) {
  auto signer = SignerOfPara(para);
  if (!signer) return std::nullopt;
  return BuildSignedDataParts(signer->Request(content, detached));
}

std::optional<size_t> SignedSizeWithPara(const CRYPT_SIGN_MESSAGE_PARA* para, std::span<const uint8_t> content,
                                         bool detached) {
  // The size query runs the same checks and key lookup as signing, so parameters refused there are
  // refused here too.
  auto signer = SignerOfPara(para);
  if (!signer) return std::nullopt;
  return SignedDataSize(signer->Request(content, detached));
}

std::optional<EnvelopeTarget> TargetOfPara(const CRYPT_ENCRYPT_MESSAGE_PARA* para, DWORD cRecipientCert,
                                           PCCERT_CONTEXT rgpRecipientCert[]) {
  // Exactly one recipient is accepted, and the cipher must come without algorithm parameters.
  if (!para || para->dwMsgEncodingType != kMsgEncoding || para->dwInnerContentType != 0 || cRecipientCert != 1 ||
      !rgpRecipientCert || !para->ContentEncryptionAlgorithm.pszObjId ||
      para->ContentEncryptionAlgorithm.Parameters.cbData != 0 ||
      !IsEnvelopeCipher(para->ContentEncryptionAlgorithm.pszObjId)) {
    return std::nullopt;
  }
  EnvelopeTarget target{X509OfContext(rgpRecipientCert[0]), para->ContentEncryptionAlgorithm.pszObjId};
  if (!target.recipient) return std::nullopt;
  return target;
}

std::optional<OpenedEnvelope> OpenWithPara(const CRYPT_DECRYPT_MESSAGE_PARA* para, std::span<const uint8_t> message,
                                           const ContentRoom& room) {
  if (!para || para->dwMsgAndCertEncodingType != kMsgEncoding || (para->cCertStore != 0 && !para->rghCertStore)) {
    return std::nullopt;
  }
  // The lambda below refers to keys, which therefore has to stay alive until OpenEnvelopedData
  // returns.
  StoreRecipientKeys keys(para->cCertStore, para->rghCertStore);
  return OpenEnvelopedData(
      message, [&](const RecipientMatch& isRecipient) { return keys.Find(isRecipient); }, room);
}

}  // namespace platform
