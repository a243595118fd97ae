// CryptEncryptMessage, CryptDecryptMessage, CryptSignAndEncryptMessage and
// CryptDecryptAndVerifyMessageSignature.
#include "platform/cryptoapi/crypt_msg_parts.h"

namespace {

using platform::Bytes;

// The envelope of content, or only its size when no buffer is given.
BOOL Envelope(const platform::EnvelopeTarget& target, std::span<const uint8_t> content, BYTE* out, DWORD* pcbOut) {
  // The size follows from the recipient, the cipher and the content length, so a size query needs
  // no content bytes.
  if (!out) {
    auto size = platform::EnvelopedDataSize(target.recipient.get(), target.cipherOid, content.size());
    return size ? platform::DeliverSize(*size, pcbOut) : FALSE;
  }
  platform::Pkcs7Ptr p7 = platform::BuildEnvelopedData(target.recipient.get(), target.cipherOid, content);
  return p7 ? platform::DeliverPkcs7(p7.get(), out, pcbOut) : FALSE;
}

}  // namespace

BOOL CryptEncryptMessage(CRYPT_ENCRYPT_MESSAGE_PARA* pEncryptPara, DWORD cRecipientCert,
                         PCCERT_CONTEXT rgpRecipientCert[], const BYTE* pbToBeEncrypted, DWORD cbToBeEncrypted,
                         BYTE* pbEncryptedBlob, DWORD* pcbEncryptedBlob) {
  auto target = platform::TargetOfPara(pEncryptPara, cRecipientCert, rgpRecipientCert);
  // Empty content is allowed: a null pointer is refused only together with a nonzero length.
  if (!target || !pcbEncryptedBlob || (!pbToBeEncrypted && cbToBeEncrypted != 0)) return FALSE;
  return Envelope(*target, {pbToBeEncrypted, cbToBeEncrypted}, pbEncryptedBlob, pcbEncryptedBlob);
}

BOOL CryptDecryptMessage(CRYPT_DECRYPT_MESSAGE_PARA* pDecryptPara, const BYTE* pbEncryptedBlob,
                         DWORD cbEncryptedBlob, BYTE* pbDecrypted, DWORD* pcbDecrypted, PCCERT_CONTEXT* ppXchgCert) {
  if (ppXchgCert) *ppXchgCert = nullptr;
  if (!pbEncryptedBlob || !pcbDecrypted) return FALSE;
  // The capacity must be read before DeliverSize overwrites *pcbDecrypted with the bound.
  const DWORD room = *pcbDecrypted;
  // Decrypted straight into the caller's buffer when it holds the bound.
  auto opened = platform::OpenWithPara(pDecryptPara, {pbEncryptedBlob, cbEncryptedBlob}, [&](size_t) {
    return std::span<uint8_t>(pbDecrypted, pbDecrypted ? room : 0);
  });
  // Stores the bound first, so that a caller with too small a buffer learns what to allocate. With
  // a bound of 24, room for 16 stores 24 and fails; room for 24 and a content of 19 bytes stores
  // 24, then 19.
  if (!opened || !platform::DeliverSize(opened->bound, pcbDecrypted)) return FALSE;
  if (!pbDecrypted) return TRUE;
  // Tests whether a size is present, not its value, so an empty content still succeeds.
  if (!opened->size) return FALSE;  // the buffer is smaller than the bound
  *pcbDecrypted = static_cast<DWORD>(*opened->size);
  return TRUE;
}

BOOL CryptSignAndEncryptMessage(CRYPT_SIGN_MESSAGE_PARA* pSignPara, CRYPT_ENCRYPT_MESSAGE_PARA* pEncryptPara,
                                DWORD cRecipientCert, PCCERT_CONTEXT rgpRecipientCert[],
                                const BYTE* pbToBeSignedAndEncrypted, DWORD cbToBeSignedAndEncrypted,
                                BYTE* pbSignedAndEncryptedBlob, DWORD* pcbSignedAndEncryptedBlob) {
  auto target = platform::TargetOfPara(pEncryptPara, cRecipientCert, rgpRecipientCert);
  if (!target || !pcbSignedAndEncryptedBlob || (!pbToBeSignedAndEncrypted && cbToBeSignedAndEncrypted != 0)) {
    return FALSE;
  }
  const std::span<const uint8_t> content(pbToBeSignedAndEncrypted, cbToBeSignedAndEncrypted);
  if (!pbSignedAndEncryptedBlob) {
    // The length of the SignedData serves as the content length of the envelope, so the second
    // size builds on the first.
    auto signedSize = platform::SignedSizeWithPara(pSignPara, content, false);
    auto size = signedSize ? platform::EnvelopedDataSize(target->recipient.get(), target->cipherOid, *signedSize)
                           : std::nullopt;
    return size ? platform::DeliverSize(*size, pcbSignedAndEncryptedBlob) : FALSE;
  }
  // The SignedData is enveloped piece by piece, around the caller's content.
  auto signedParts = platform::SignWithPara(pSignPara, content, false);
  if (!signedParts) return FALSE;
  platform::Pkcs7Ptr p7 =
      platform::BuildEnvelopedData(target->recipient.get(), target->cipherOid, signedParts->Pieces());
  return p7 ? platform::DeliverPkcs7(p7.get(), pbSignedAndEncryptedBlob, pcbSignedAndEncryptedBlob) : FALSE;
}

BOOL CryptDecryptAndVerifyMessageSignature(CRYPT_DECRYPT_MESSAGE_PARA* pDecryptPara,
                                           CRYPT_VERIFY_MESSAGE_PARA* pVerifyPara, DWORD dwSignerIndex,
                                           const BYTE* pbEncryptedBlob, DWORD cbEncryptedBlob, BYTE* pbDecrypted,
                                           DWORD* pcbDecrypted, PCCERT_CONTEXT* ppXchgCert,
                                           PCCERT_CONTEXT* ppSignerCert) {
  if (ppXchgCert) *ppXchgCert = nullptr;
  if (ppSignerCert) *ppSignerCert = nullptr;
  if (!pbEncryptedBlob || !pcbDecrypted) return FALSE;
  Bytes inner;
  auto opened = platform::OpenWithPara(pDecryptPara, {pbEncryptedBlob, cbEncryptedBlob}, [&](size_t bound) {
    // The bound is known only inside this callback, so inner is sized here. On a size query it
    // stays empty and nothing is decrypted into it.
    if (pbDecrypted) inner.resize(bound);
    return std::span<uint8_t>(inner);
  });
  if (!opened) return FALSE;
  // Answers before the signature check: success here says nothing about the signature, and the
  // bound covers the whole SignedData, not just its content.
  if (!pbDecrypted) return platform::DeliverSize(opened->bound, pcbDecrypted);
  if (!opened->size) return FALSE;
  // The opened SignedData stays in inner, and the caller's buffer is left to the verify call. Only
  // the actual size is passed, as the bound may be larger: with a bound of 1008 and a size of
  // 1001, the last 7 bytes are not part of the message. *pcbDecrypted still holds the caller's
  // capacity, which the verify call needs.
  return CryptVerifyMessageSignature(pVerifyPara, dwSignerIndex, inner.data(), static_cast<DWORD>(*opened->size),
                                     pbDecrypted, pcbDecrypted, ppSignerCert);
}
