// CryptSignMessage, CryptVerifyMessageSignature and
// CryptVerifyDetachedMessageSignature.
#include "platform/cryptoapi/crypt_msg_parts.h"

namespace {

using platform::Bytes;

// A pfnGetSignerCertificate callback is refused because nothing here would call it: the signer's
// certificate is taken from the result of VerifySignedData.
bool VerifyParaOk(const CRYPT_VERIFY_MESSAGE_PARA* para) {
  return para && para->dwMsgAndCertEncodingType == platform::kMsgEncoding && !para->pfnGetSignerCertificate;
}

// Hands out the signer's certificate when the caller asked for it.
bool GiveSigner(const Bytes& der, PCCERT_CONTEXT* ppSignerCert) {
  if (!ppSignerCert) return true;
  *ppSignerCert = platform::ContextOfDer(der);
  // A context that can't be created makes the whole verification call fail, even though the
  // signature was accepted.
  return *ppSignerCert != nullptr;
}

}  // namespace

BOOL CryptSignMessage(CRYPT_SIGN_MESSAGE_PARA* pSignPara, BOOL fDetachedSignature, DWORD cToBeSigned,
                      const BYTE* rgpbToBeSigned[], DWORD rgcbToBeSigned[], BYTE* pbSignedBlob,
                      DWORD* pcbSignedBlob) {
  // Backs the content span when there are several pieces, so it must live until signing is done.
  Bytes joined;
  auto content = platform::JoinPieces(cToBeSigned, rgpbToBeSigned, rgcbToBeSigned, joined);
  if (!content || !pcbSignedBlob) return FALSE;
  const bool detached = fDetachedSignature != FALSE;
  // Without a buffer only the size is computed and no signature is made. With a buffer the message
  // is signed first, and a buffer that is too small is noticed only on delivery, which still
  // stores the size.
  if (!pbSignedBlob) {
    auto size = platform::SignedSizeWithPara(pSignPara, *content, detached);
    return size ? platform::DeliverSize(*size, pcbSignedBlob) : FALSE;
  }
  auto parts = platform::SignWithPara(pSignPara, *content, detached);
  return parts ? platform::DeliverPieces(parts->Pieces(), pbSignedBlob, pcbSignedBlob) : FALSE;
}

BOOL CryptVerifyMessageSignature(CRYPT_VERIFY_MESSAGE_PARA* pVerifyPara, DWORD dwSignerIndex,
                                 const BYTE* pbSignedBlob, DWORD cbSignedBlob, BYTE* pbDecoded, DWORD* pcbDecoded,
                                 PCCERT_CONTEXT* ppSignerCert) {
  // Cleared before any check, so a failing call leaves null and not a stale pointer the caller
  // might free.
  if (ppSignerCert) *ppSignerCert = nullptr;
  if (!VerifyParaOk(pVerifyPara) || !pbSignedBlob) return FALSE;
  auto verified = platform::VerifySignedData({pbSignedBlob, cbSignedBlob}, dwSignerIndex, nullptr);
  if (!verified) return FALSE;
  // A null pcbDecoded means the caller wants only the verdict. A size query with a null pbDecoded
  // still verifies the message first, and a buffer that is too small fails the call before a
  // signer context is created.
  if (pcbDecoded && !platform::DeliverBlob(verified->content, pbDecoded, pcbDecoded)) return FALSE;
  return GiveSigner(verified->signerCert, ppSignerCert) ? TRUE : FALSE;
}

BOOL CryptVerifyDetachedMessageSignature(CRYPT_VERIFY_MESSAGE_PARA* pVerifyPara, DWORD dwSignerIndex,
                                         const BYTE* pbDetachedSignBlob, DWORD cbDetachedSignBlob,
                                         DWORD cToBeSigned, const BYTE* rgpbToBeSigned[], DWORD rgcbToBeSigned[],
                                         PCCERT_CONTEXT* ppSignerCert) {
  if (ppSignerCert) *ppSignerCert = nullptr;
  if (!VerifyParaOk(pVerifyPara) || !pbDetachedSignBlob) return FALSE;
  Bytes joined;
  auto content = platform::JoinPieces(cToBeSigned, rgpbToBeSigned, rgcbToBeSigned, joined);
  if (!content) return FALSE;
  // The content's address marks the message as detached, where the attached call passes nullptr.
  // It is non-null even for zero pieces, so empty content is still verified as detached.
  auto verified = platform::VerifySignedData({pbDetachedSignBlob, cbDetachedSignBlob}, dwSignerIndex, &*content);
  if (!verified) return FALSE;
  return GiveSigner(verified->signerCert, ppSignerCert) ? TRUE : FALSE;
}
