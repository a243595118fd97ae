// The cryptographic message functions of the software CryptoAPI: PKCS #7
// signed, enveloped and signed-then-enveloped messages with RSA keys.
// Results follow the two-call manner: with no output buffer the size (for
// the openers an upper bound) is stored in *pcb; with a buffer too small
// the call fails and stores the size.
#pragma once

#include "platform/cryptoapi/crypt_cert.h"
#include "platform/cryptoapi/crypt_provider.h"

struct CRYPT_ATTRIBUTE;

struct CRYPT_SIGN_MESSAGE_PARA {
  DWORD cbSize;
  DWORD dwMsgEncodingType;
  PCCERT_CONTEXT pSigningCert;  // its private key signs
  CRYPT_ALGORITHM_IDENTIFIER HashAlgorithm;
  void* pvHashAuxInfo;
  DWORD cMsgCert;
  PCCERT_CONTEXT* rgpMsgCert;
  DWORD cMsgCrl;
  void** rgpMsgCrl;
  DWORD cAuthAttr;
  CRYPT_ATTRIBUTE* rgAuthAttr;
  DWORD cUnauthAttr;
  CRYPT_ATTRIBUTE* rgUnauthAttr;
  DWORD dwFlags;
  DWORD dwInnerContentType;
};

typedef PCCERT_CONTEXT (*PFN_CRYPT_GET_SIGNER_CERTIFICATE)(void* pvGetArg, DWORD dwCertEncodingType,
                                                          PCERT_INFO pSignerId, HCERTSTORE hMsgCertStore);

struct CRYPT_VERIFY_MESSAGE_PARA {
  DWORD cbSize;
  DWORD dwMsgAndCertEncodingType;
  HCRYPTPROV hCryptProv;
  PFN_CRYPT_GET_SIGNER_CERTIFICATE pfnGetSignerCertificate;  // must be NULL: the message's certificates are used
  void* pvGetArg;
};

struct CRYPT_ENCRYPT_MESSAGE_PARA {
  DWORD cbSize;
  DWORD dwMsgEncodingType;
  HCRYPTPROV hCryptProv;
  CRYPT_ALGORITHM_IDENTIFIER ContentEncryptionAlgorithm;  // DES-CBC or triple-DES-CBC, no parameters
  void* pvEncryptionAuxInfo;
  DWORD dwFlags;
  DWORD dwInnerContentType;
};

struct CRYPT_DECRYPT_MESSAGE_PARA {
  DWORD cbSize;
  DWORD dwMsgAndCertEncodingType;
  DWORD cCertStore;
  HCERTSTORE* rghCertStore;  // searched for the recipient's certificate and key
};

// SignedData with one signer, no attributes, the certificates of the
// parameters; the content is the pieces joined.
BOOL CryptSignMessage(CRYPT_SIGN_MESSAGE_PARA* pSignPara, BOOL fDetachedSignature, DWORD cToBeSigned,
                      const BYTE* rgpbToBeSigned[], DWORD rgcbToBeSigned[], BYTE* pbSignedBlob,
                      DWORD* pcbSignedBlob);

// Verifies a signer of an attached message and gives its content and, when
// asked, a context of the signer's certificate (to be freed by the caller).
BOOL CryptVerifyMessageSignature(CRYPT_VERIFY_MESSAGE_PARA* pVerifyPara, DWORD dwSignerIndex,
                                 const BYTE* pbSignedBlob, DWORD cbSignedBlob, BYTE* pbDecoded, DWORD* pcbDecoded,
                                 PCCERT_CONTEXT* ppSignerCert);

BOOL CryptVerifyDetachedMessageSignature(CRYPT_VERIFY_MESSAGE_PARA* pVerifyPara, DWORD dwSignerIndex,
                                         const BYTE* pbDetachedSignBlob, DWORD cbDetachedSignBlob,
                                         DWORD cToBeSigned, const BYTE* rgpbToBeSigned[], DWORD rgcbToBeSigned[],
                                         PCCERT_CONTEXT* ppSignerCert);

BOOL CryptEncryptMessage(CRYPT_ENCRYPT_MESSAGE_PARA* pEncryptPara, DWORD cRecipientCert,
                         PCCERT_CONTEXT rgpRecipientCert[], const BYTE* pbToBeEncrypted, DWORD cbToBeEncrypted,
                         BYTE* pbEncryptedBlob, DWORD* pcbEncryptedBlob);

// Opens an envelope with the key of a recipient certificate found in the
// parameters' stores.
BOOL CryptDecryptMessage(CRYPT_DECRYPT_MESSAGE_PARA* pDecryptPara, const BYTE* pbEncryptedBlob,
                         DWORD cbEncryptedBlob, BYTE* pbDecrypted, DWORD* pcbDecrypted, PCCERT_CONTEXT* ppXchgCert);

// Signs, then envelopes the encoded SignedData (attached) for the recipients.
BOOL CryptSignAndEncryptMessage(CRYPT_SIGN_MESSAGE_PARA* pSignPara, CRYPT_ENCRYPT_MESSAGE_PARA* pEncryptPara,
                                DWORD cRecipientCert, PCCERT_CONTEXT rgpRecipientCert[],
                                const BYTE* pbToBeSignedAndEncrypted, DWORD cbToBeSignedAndEncrypted,
                                BYTE* pbSignedAndEncryptedBlob, DWORD* pcbSignedAndEncryptedBlob);

// Opens, then verifies the SignedData inside.
BOOL CryptDecryptAndVerifyMessageSignature(CRYPT_DECRYPT_MESSAGE_PARA* pDecryptPara,
                                           CRYPT_VERIFY_MESSAGE_PARA* pVerifyPara, DWORD dwSignerIndex,
                                           const BYTE* pbEncryptedBlob, DWORD cbEncryptedBlob, BYTE* pbDecrypted,
                                           DWORD* pcbDecrypted, PCCERT_CONTEXT* ppXchgCert,
                                           PCCERT_CONTEXT* ppSignerCert);
