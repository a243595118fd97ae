/* keysign: signing, verification, envelopes and seals with the certificates
   of USB keys and of the user's certificate store.

   Text crosses this interface in the ANSI code page CP936 (GBK).  Text
   results are assigned to the caller's CString; failures are reported by
   return codes and by the process-wide last-error code (GetErrorCode,
   GetErrorMessage).  The exports are not reentrant: call one at a time. */
#ifndef KEYSIGN_H
#define KEYSIGN_H

#include "keysign/types.h"
#include "keysign/CString.h"
#include "keysign/records.h"

#define KEYSIGN_API __attribute__((visibility("default")))

extern "C" {

/* Frame and settings */
KEYSIGN_API int SetAlgorithm(const char* hashAlg, const char* envelopeAlg);
KEYSIGN_API void GenRandom(int len, CString& out);
KEYSIGN_API void GenRandomEx(int len, CString& out);
KEYSIGN_API int GetErrorCode(void);
KEYSIGN_API void GetErrorMessage(CString& out);
KEYSIGN_API void GetMD5Base64(const char* dataB64, CString& out);

/* RSA signatures */
KEYSIGN_API void DetachSign(const char* dn, const char* data, CertRecord* rec, CString& out);
KEYSIGN_API void DetachSignEx(const char* dn, const char* inFile, CertRecord* rec, const char* outFile, CString& out);
KEYSIGN_API void AttachSign(const char* dn, const char* data, CertRecord* rec, CString& out);
KEYSIGN_API void AttachSignEx(const char* dn, const char* inFile, CertRecord* rec, const char* outFile, CString& out);
/* The verifiers check the signature against the certificate that the
   message carries (VerifySign: that the caller passes) and name it in
   signer: no chain to a trusted authority, no validity dates, no key usage
   or revocation is checked.  Whether to trust the signer is the caller's. */
KEYSIGN_API int VerifyDetachedSign(const char* sigB64, const char* data, CertRecord* signer);
KEYSIGN_API int VerifyDetachedSignEx(const char* sigB64, const char* sigFile, const char* dataFile, CertRecord* signer);
KEYSIGN_API int VerifyAttachedSign(const char* sigB64, CertRecord* signer);
KEYSIGN_API int VerifyAttachedSignEx(const char* sigFile, CertRecord* signer);
KEYSIGN_API void Sign(const char* sn, const char* data, CertRecord* rec, CString& out);
KEYSIGN_API void SignEx(const char* sn, const char* inFile, CertRecord* rec, const char* outFile, CString& out);
KEYSIGN_API int VerifySign(const char* sigB64, const char* data, const char* certB64);
KEYSIGN_API int VerifySignEx(const char* sigB64, const char* sigFile, const char* dataFile, const char* certB64);
KEYSIGN_API void GetAttachedSignSource(CString& out);

/* RSA envelopes and the chunked envelope file.  The blocks of a chunked file
   are messages on their own: VerifySignedEnvelopEx checks each block's
   signature, nothing ties the blocks together, so whole blocks can be
   dropped, repeated or reordered unnoticed.  CheckFile compares the blocks
   with their SHA-256 trailer, which has no key: it catches a changed byte,
   not someone who writes a new trailer.  A failed Ex form keeps the blocks
   it finished (makers: without a trailer; openers: the content opened). */
KEYSIGN_API void EncryptEnvelop(const char* data, const char* recipCertB64, CString& out);
KEYSIGN_API void EncryptEnvelopEx(const char* inFile, const char* recipCertB64, const char* outFile, CString& out);
KEYSIGN_API void DecryptEnvelop(const char* envB64, CString& out);
KEYSIGN_API int DecryptEnvelopEx(const char* inFile, const char* outFile);
KEYSIGN_API void CreateSignedEnvelop(const char* dn, const char* data, const char* recipCertB64, CertRecord* rec,
                                     CString& out);
KEYSIGN_API void CreateSignedEnvelopEx(const char* dn, const char* inFile, const char* recipCertB64,
                                       const char* outFile, CertRecord* rec, CString& out);
KEYSIGN_API void VerifySignedEnvelop(const char* envB64, CString& out);
KEYSIGN_API int VerifySignedEnvelopEx(const char* inFile, const char* outFile);
KEYSIGN_API int CheckFile(const char* path);

/* The SKF session on a key */
KEYSIGN_API int SM2SignInit(const char* dn, CertRecord* rec);
KEYSIGN_API int SM2SignInitForPIN(const char* pin, const char* dn, CertRecord* rec);
KEYSIGN_API int SM2SignLoginInit(const char* dn, CertRecord* rec);
KEYSIGN_API int SM2SignFinal(void);
KEYSIGN_API int SM2EncryptInit(void);
KEYSIGN_API int SM2EncryptFinal(void);
KEYSIGN_API int SM2DecryptInit(CertRecord* rec);
KEYSIGN_API int SM2DecryptFinal(void);

/* SM2 digests and signatures on the key */
KEYSIGN_API void GetHash(const char* src, CString& out);
KEYSIGN_API int GetHashBYTE(const char* dn, const BYTE* data, int len, char* outB64, int* outLen);
KEYSIGN_API void SM2Sign(const char* src, CString& out);
KEYSIGN_API void SM2SignEx(const char* srcFile, const char* outFile, CString& out);
KEYSIGN_API void GMSM2Signhash(const char* hashB64, CString& out);
KEYSIGN_API void GMSM2Sign(const char* src, CString& out);
KEYSIGN_API void GMSM2SignEx(const char* srcFile, const char* outFile, CString& out);

/* SM2 signature verification: raw signatures on a key, DER signatures in
   software.  Each checks the signature against the certificate passed in:
   no chain, validity or key usage check. */
KEYSIGN_API int SM2VerifySign(const char* signatureB64, const char* src, const char* certB64);
KEYSIGN_API int SM2VerifySignEx(const char* signatureB64, const char* signatureFile, const char* dataFile,
                                const char* certB64);
KEYSIGN_API int GMSM2VerifySign(const char* signatureB64, const char* src, const char* certB64);
KEYSIGN_API int GMSM2VerifySignEx(const char* signatureB64, const char* signatureFile, const char* dataFile,
                                  const char* certB64);

/* GM/T 0010 signed data.  The BYTE forms write the Base64 text without a
   terminator into out, which must hold 4 characters for every 3 bytes of the
   message, rounded up. */
KEYSIGN_API void SM2AttachSign(const char* dn, const char* src, CertRecord* record, CString& out);
KEYSIGN_API void SM2DetachSign(const char* dn, const char* src, CertRecord* record, CString& out);
KEYSIGN_API void SM2AttachSignEx(const char* dn, const char* srcFile, CertRecord* record, const char* outFile,
                                 CString& out);
KEYSIGN_API void SM2DetachSignEx(const char* dn, const char* srcFile, CertRecord* record, const char* outFile,
                                 CString& out);
KEYSIGN_API int GMSM2AttachSignBYTE(const char* dn, const BYTE* data, int length, BYTE* out);
KEYSIGN_API int GMSM2DetachSignBYTE(const char* dn, const BYTE* data, int length, BYTE* out);
/* The verifiers take the one DER message (nothing after it), the signer's
   digest SM3 or SHA-1, and check the signature against the certificate the
   message carries that the signer names, which fills signer: no chain,
   validity or key usage check. */
KEYSIGN_API int SM2VerifyAttachSign(const char* messageB64, CertRecord* signer);
KEYSIGN_API int SM2VerifyAttachSignEx(const char* messageFile, CertRecord* signer);
KEYSIGN_API int SM2VerifyDetachSign(const char* messageB64, const char* src, CertRecord* signer);
KEYSIGN_API int SM2VerifyDetachSignEx(const char* messageB64, const char* messageFile, const char* srcFile,
                                      CertRecord* signer);

/* GM/T 0010 enveloped data on a key: made on the session of SM2EncryptInit,
   opened on the recipient's own key (a session left open for
   SM2DecryptFinal).  The file forms hold one envelope text per 10,485,760
   bytes of the source, back to back. */
KEYSIGN_API void GMSM2EncryptEnvelop(const char* src, const char* certB64, CString& out);
KEYSIGN_API void GMSM2EncryptEnvelopEx(const char* srcFile, const char* certB64, const char* outFile, CString& out);
KEYSIGN_API void GMSM2DecryptEnvelop(const char* envelopeB64, CString& out);
KEYSIGN_API int GMSM2DecryptEnvelopEx(const char* envelopeFile, const char* outFile);

/* The "&" text envelope: Base64 of the content enciphered with SM1 under a
   random key drawn on the key, "&", Base64 of that key wrapped for the
   recipient.  Made on the session of SM2EncryptInit, opened on the session
   of SM2DecryptInit for the recipient's certificate; the text forms leave
   the last-error code as it was on success.  The file forms hold one text
   per 10,485,760 bytes of the source, one key for the whole file. */
KEYSIGN_API void SM2EncryptEnvelop(const char* src, const char* certB64, CString& out);
KEYSIGN_API void SM2EncryptEnvelopEx(const char* srcFile, const char* certB64, const char* outFile, CString& out);
KEYSIGN_API void SM2DecryptEnvelop(const char* envelope, CString& out);
KEYSIGN_API int SM2DecryptEnvelopEx(const char* envelopeFile, const char* outFile);

/* GM/T 0010 signed-and-enveloped data on keys: signed on the certificate
   of dn (rec as filled with an empty dn), enciphered with SM1 under a key
   drawn on the first key found and wrapped for the recipient; opened on
   the recipient's own key, chosen by the serial number the message names.
   Each call opens the sessions it needs and closes them.  The signer is
   whoever the carried certificate names: it is checked against no trust
   anchor and not handed to the caller, so a message signed with any
   self-made certificate verifies.  The file forms hold one message per
   10,485,760 bytes of the source, back to back; a text whose signature
   does not verify adds nothing to the output and ends the call with -1. */
KEYSIGN_API void GMSM2CreateSignedEnvelop(const char* dn, const char* src, const char* recipientB64, CertRecord* rec,
                                          CString& out);
KEYSIGN_API void GMSM2CreateSignedEnvelopEx(const char* dn, const char* srcFile, const char* recipientB64,
                                            const char* outFile, CertRecord* rec, CString& out);
KEYSIGN_API void GMSM2VerifySignedEnvelop(const char* messageB64, CString& out);
KEYSIGN_API int GMSM2VerifySignedEnvelopEx(const char* messageFile, const char* outFile);

/* Raw key operations: DES-CBC and RSA through the HaiTai device library,
   SM2 encryption and decryption on the open key session.  Base64 in and
   out; on failure out is left as it was. */
KEYSIGN_API void DESCbcEncrypt(const char* keyB64, const char* dataB64, CString& out);
KEYSIGN_API void DESCbcDecrypt(const char* keyB64, const char* dataB64, CString& out);
KEYSIGN_API void RSAEncrypt(const char* dataB64, const char* keyB64, CString& out);
KEYSIGN_API void RSADecrypt(const char* cipherB64, CString& out);
KEYSIGN_API void SM2Encrypt(const char* dataB64, const char* certB64, CString& out);
KEYSIGN_API void SM2Decrypt(const char* cipherB64, CString& out);

/* Certificate choice */
KEYSIGN_API int SetCertChooseType(int type);
KEYSIGN_API int SetCertEx(const char* certType, const char* dn, const char* sn, const char* email,
                          const char* dnIssuer, const char* certBase64, const char* alg, CertRecord* out);
KEYSIGN_API int SetCert(const char* certType, const char* dn, const char* sn, const char* email,
                        const char* dnIssuer, const char* certBase64, CertRecord* out);

/* Certificate and key queries */
KEYSIGN_API void GetCertInfo(int infoType, const char* oid, CertRecord* rec, CString& out);
KEYSIGN_API int GetUselist(CString& out);
KEYSIGN_API int CheckPfxCertInIE(const char* cn);
KEYSIGN_API int CheckCA(void);
KEYSIGN_API int GetHTDevcsforfirstdev(CString& out);

/* Certificate-and-seal lists: JSON text in a buffer that holds the size a
   call without one returned; the result is the text's length plus 1, or -1. */
KEYSIGN_API int GetCertAndSeallist(char* out);
KEYSIGN_API int GetCertAndSeallistEx(char* out, int flag);
KEYSIGN_API int GetCertAndSeallistVUDO(char* out);

/* Round seal drawing */
KEYSIGN_API int MakeSeal(const char* text, const char* folder, int black);

/* Services of a key named by its library's file name (loaded from the
   device folder), device, application and container, each call a whole
   session of its own; the results are the functions' own and the
   last-error code is left alone.  NULL names or output buffers give -1.
   QJ_Signbyhash signs the digest hashB64 after verifying the user PIN
   (-2 PIN refused, -3 not signed) and writes the 128-byte signature blob
   (r, s) as Base64 into out, which holds 173 bytes.  QJ_VerifyPin and
   QJ_ChangePin give 0, the tries the key reports left, or -1.  QJ_WritePic
   stores a 24-bit bottom-up BMP of width x height as the key's seal
   container (no PIN; conName is not used): -2 no picture, -3 not such a
   BMP, -4 no file created, -5 not written; an old seal file is put back
   when the new one fails.  QJ_Hash writes SM3 over Z || data on the key as
   Base64 into out, which holds 45 bytes (-2 no digest). */
KEYSIGN_API int QJ_Signbyhash(const char* dllPath, const char* devName, const char* appName, const char* conName,
                              const char* pin, const char* hashB64, char* out);
KEYSIGN_API int QJ_VerifyPin(const char* dllPath, const char* devName, const char* appName, const char* conName,
                             const char* pin);
KEYSIGN_API int QJ_WritePic(const char* dllPath, const char* devName, const char* appName, const char* conName,
                            const char* picB64, int width, int height);
KEYSIGN_API int QJ_ChangePin(const char* dllPath, const char* devName, const char* appName, const char* conName,
                             const char* oldPin, const char* newPin);
KEYSIGN_API int QJ_Hash(const char* dllPath, const char* devName, const char* appName, const char* conName,
                        const char* dataB64, char* out);

/* Seal files on keys and seal bitmaps.  The loaders hand out a key's
   stored seal container (a first call with buf NULL gives *len; *len is
   never read as a capacity); GetBmpFromSealData splits its first picture
   into the parts of a BMP file (first call with NULL buffers for the
   lengths); the others write it as <devName or bmpName>.bmp into the
   folder QOVA_BMP_TEMP beside the host executable.  The index arguments
   have no effect.  None touches the last-error code. */
KEYSIGN_API int LoadSealFromKey(const char* certId, BYTE* buf, int* len, int index);
KEYSIGN_API int LoadSealFromKeyEx(BYTE* buf, int* len, int index);
KEYSIGN_API int LoadSealFromKeyByDevName(const char* devName, BYTE* buf, int* len, int index);
KEYSIGN_API int GetBmpFromSealData(const BYTE* seal, int sealLen, BYTE* bits, int* bitsLen, BYTE* info,
                                   int* infoLen, BYTE* fileHeader, int* fileHeaderLen);
KEYSIGN_API int GetSealBmpFromDevAndBMPFileName(const char* devName, int index, const char* bmpName);
KEYSIGN_API int GetSealBmpFromDev(const char* devName, int index);
/* out receives 4 x ceil(L / 3) Base64 characters of the L-byte BMP file
   and no terminator. */
KEYSIGN_API int GetSealBmpBase64FromDev(const char* devName, int index, char* out);

}

#endif
