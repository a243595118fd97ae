/* Types, constants and functions of the GM/T 0016 smart-key interface
   (SKF), as the key makers' libraries export them.  Plain declarations,
   shared by keysign and the software token in devices/softskf. */
#ifndef KEYSIGN_SKF_TYPES_H
#define KEYSIGN_SKF_TYPES_H

#include <stddef.h>

#include "keysign/types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef char* LPSTR;
typedef void* DEVHANDLE;
typedef void* HAPPLICATION;
typedef void* HCONTAINER;

/* Results. */
#define SAR_OK 0x00000000u
#define SAR_FAIL 0x0A000001u
#define SAR_UNKNOWNERR 0x0A000002u
#define SAR_NOTSUPPORTYETERR 0x0A000003u
#define SAR_FILEERR 0x0A000004u
#define SAR_INVALIDHANDLEERR 0x0A000005u
#define SAR_INVALIDPARAMERR 0x0A000006u
#define SAR_READFILEERR 0x0A000007u
#define SAR_WRITEFILEERR 0x0A000008u
#define SAR_NAMELENERR 0x0A000009u
#define SAR_KEYUSAGEERR 0x0A00000Au
#define SAR_MODULUSLENERR 0x0A00000Bu
#define SAR_NOTINITIALIZEERR 0x0A00000Cu
#define SAR_OBJERR 0x0A00000Du
#define SAR_MEMORYERR 0x0A00000Eu
#define SAR_TIMEOUTERR 0x0A00000Fu
#define SAR_INDATALENERR 0x0A000010u
#define SAR_INDATAERR 0x0A000011u
#define SAR_GENRANDERR 0x0A000012u
#define SAR_HASHOBJERR 0x0A000013u
#define SAR_HASHERR 0x0A000014u
#define SAR_GENRSAKEYERR 0x0A000015u
#define SAR_RSAMODULUSLENERR 0x0A000016u
#define SAR_CSPIMPRTPUBKEYERR 0x0A000017u
#define SAR_RSAENCERR 0x0A000018u
#define SAR_RSADECERR 0x0A000019u
#define SAR_HASHNOTEQUALERR 0x0A00001Au
#define SAR_KEYNOTFOUNTERR 0x0A00001Bu
#define SAR_CERTNOTFOUNTERR 0x0A00001Cu
#define SAR_NOTEXPORTERR 0x0A00001Du
#define SAR_DECRYPTPADERR 0x0A00001Eu
#define SAR_MACLENERR 0x0A00001Fu
#define SAR_BUFFER_TOO_SMALL 0x0A000020u
#define SAR_KEYINFOTYPEERR 0x0A000021u
#define SAR_NOT_EVENTERR 0x0A000022u
#define SAR_DEVICE_REMOVED 0x0A000023u
#define SAR_PIN_INCORRECT 0x0A000024u
#define SAR_PIN_LOCKED 0x0A000025u
#define SAR_PIN_INVALID 0x0A000026u
#define SAR_PIN_LEN_RANGE 0x0A000027u
#define SAR_USER_ALREADY_LOGGED_IN 0x0A000028u
#define SAR_USER_PIN_NOT_INITIALIZED 0x0A000029u
#define SAR_USER_TYPE_INVALID 0x0A00002Au
#define SAR_APPLICATION_NAME_INVALID 0x0A00002Bu
#define SAR_APPLICATION_EXISTS 0x0A00002Cu
#define SAR_USER_NOT_LOGGED_IN 0x0A00002Du
#define SAR_APPLICATION_NOT_EXISTS 0x0A00002Eu
#define SAR_FILE_ALREADY_EXIST 0x0A00002Fu
#define SAR_NO_ROOM 0x0A000030u
#define SAR_FILE_NOT_EXIST 0x0A000031u
#define SAR_REACH_MAX_CONTAINER_COUNT 0x0A000032u

/* Algorithm ids (GM/T 0006). */
#define SGD_SM1_ECB 0x00000101u
#define SGD_SM1_CBC 0x00000102u
#define SGD_SM1_CFB 0x00000104u
#define SGD_SM1_OFB 0x00000108u
#define SGD_SM1_MAC 0x00000110u
#define SGD_SMS4_ECB 0x00000401u
#define SGD_SMS4_CBC 0x00000402u
#define SGD_SMS4_CFB 0x00000404u
#define SGD_SMS4_OFB 0x00000408u
#define SGD_SMS4_MAC 0x00000410u
#define SGD_SM4_ECB SGD_SMS4_ECB
#define SGD_SM4_CBC SGD_SMS4_CBC
#define SGD_RSA 0x00010000u
#define SGD_SM2_1 0x00020100u /* signature */
#define SGD_SM2_2 0x00020200u /* key exchange */
#define SGD_SM2_3 0x00020400u /* encryption */
#define SGD_SM3 0x00000001u
#define SGD_SHA1 0x00000002u
#define SGD_SHA256 0x00000004u

/* PIN types, access rights, container types. */
#define ADMIN_TYPE 0u
#define USER_TYPE 1u
#define SECURE_NEVER_ACCOUNT 0x00000000u
#define SECURE_ADM_ACCOUNT 0x00000001u
#define SECURE_USER_ACCOUNT 0x00000010u
#define SECURE_ANYONE_ACCOUNT 0x000000FFu
#define SKF_CONTAINER_EMPTY 0u
#define SKF_CONTAINER_RSA 1u
#define SKF_CONTAINER_ECC 2u

#define MAX_RSA_MODULUS_LEN 256
#define MAX_RSA_EXPONENT_LEN 4
#define ECC_MAX_XCOORDINATE_BITS_LEN 512
#define ECC_MAX_YCOORDINATE_BITS_LEN 512
#define ECC_MAX_MODULUS_BITS_LEN 512
#define MAX_IV_LEN 32

#pragma pack(push, 1)

typedef struct Struct_Version {
  BYTE major;
  BYTE minor;
} VERSION;

typedef struct Struct_DEVINFO {
  VERSION Version;
  char Manufacturer[64];
  char Issuer[64];
  char Label[32];
  char SerialNumber[32];
  VERSION HWVersion;
  VERSION FirmwareVersion;
  ULONG AlgSymCap;
  ULONG AlgAsymCap;
  ULONG AlgHashCap;
  ULONG DevAuthAlgId;
  ULONG TotalSpace;
  ULONG FreeSpace;
  ULONG MaxECCBufferSize;
  ULONG MaxBufferSize;
  BYTE Reserved[64];
} DEVINFO;

typedef struct Struct_RSAPUBLICKEYBLOB {
  ULONG AlgID;
  ULONG BitLen;
  BYTE Modulus[MAX_RSA_MODULUS_LEN];
  BYTE PublicExponent[MAX_RSA_EXPONENT_LEN];
} RSAPUBLICKEYBLOB;

typedef struct Struct_ECCPUBLICKEYBLOB {
  ULONG BitLen;
  BYTE XCoordinate[ECC_MAX_XCOORDINATE_BITS_LEN / 8];
  BYTE YCoordinate[ECC_MAX_YCOORDINATE_BITS_LEN / 8];
} ECCPUBLICKEYBLOB;

typedef struct Struct_ECCCIPHERBLOB {
  BYTE XCoordinate[ECC_MAX_XCOORDINATE_BITS_LEN / 8];
  BYTE YCoordinate[ECC_MAX_XCOORDINATE_BITS_LEN / 8];
  BYTE HASH[32];
  ULONG CipherLen;
  BYTE Cipher[1]; /* CipherLen bytes */
} ECCCIPHERBLOB;

typedef struct Struct_ECCSIGNATUREBLOB {
  BYTE r[ECC_MAX_XCOORDINATE_BITS_LEN / 8];
  BYTE s[ECC_MAX_XCOORDINATE_BITS_LEN / 8];
} ECCSIGNATUREBLOB;

typedef struct Struct_BLOCKCIPHERPARAM {
  BYTE IV[MAX_IV_LEN];
  ULONG IVLen;
  ULONG PaddingType; /* 0 none, 1 PKCS#5 */
  ULONG FeedBitLen;
} BLOCKCIPHERPARAM;

typedef struct Struct_FILEATTRIBUTE {
  char FileName[32];
  ULONG FileSize;
  ULONG ReadRights;
  ULONG WriteRights;
} FILEATTRIBUTE;

#pragma pack(pop)

typedef ECCCIPHERBLOB* PECCCIPHERBLOB;
typedef ECCSIGNATUREBLOB* PECCSIGNATUREBLOB;

/* Offset of the cipher bytes in an ECCCIPHERBLOB; callers hold the blob in
   a 256-byte buffer, so at most 92 cipher bytes fit. */
#define SKF_ECC_CIPHER_OFFSET 164u
#define SKF_ECC_CIPHER_BUFFER 256u

/* The SKF functions the system calls, as X(name, parameter list).  All
   return a ULONG result (SAR_OK on success). */
#define KEYSIGN_SKF_FUNCTIONS(X)                                                                        \
  X(SKF_EnumDev, (BOOL bPresent, LPSTR szNameList, ULONG * pulSize))                                    \
  X(SKF_ConnectDev, (LPSTR szName, DEVHANDLE * phDev))                                                  \
  X(SKF_DisConnectDev, (DEVHANDLE hDev))                                                                \
  X(SKF_GetDevInfo, (DEVHANDLE hDev, DEVINFO * pDevInfo))                                               \
  X(SKF_EnumApplication, (DEVHANDLE hDev, LPSTR szAppName, ULONG * pulSize))                            \
  X(SKF_OpenApplication, (DEVHANDLE hDev, LPSTR szAppName, HAPPLICATION * phApplication))               \
  X(SKF_CloseApplication, (HAPPLICATION hApplication))                                                  \
  X(SKF_VerifyPIN, (HAPPLICATION hApplication, ULONG ulPINType, LPSTR szPIN, ULONG * pulRetryCount))    \
  X(SKF_ChangePIN, (HAPPLICATION hApplication, ULONG ulPINType, LPSTR szOldPin, LPSTR szNewPin,         \
                    ULONG * pulRetryCount))                                                             \
  X(SKF_CreateFile, (HAPPLICATION hApplication, LPSTR szFileName, ULONG ulFileSize, ULONG ulReadRights, \
                     ULONG ulWriteRights))                                                              \
  X(SKF_DeleteFile, (HAPPLICATION hApplication, LPSTR szFileName))                                      \
  X(SKF_GetFileInfo, (HAPPLICATION hApplication, LPSTR szFileName, FILEATTRIBUTE * pFileInfo))          \
  X(SKF_ReadFile, (HAPPLICATION hApplication, LPSTR szFileName, ULONG ulOffset, ULONG ulSize,           \
                   BYTE * pbOutData, ULONG * pulOutLen))                                                \
  X(SKF_WriteFile, (HAPPLICATION hApplication, LPSTR szFileName, ULONG ulOffset, BYTE * pbData,         \
                    ULONG ulSize))                                                                      \
  X(SKF_EnumContainer, (HAPPLICATION hApplication, LPSTR szContainerName, ULONG * pulSize))             \
  X(SKF_OpenContainer, (HAPPLICATION hApplication, LPSTR szContainerName, HCONTAINER * phContainer))    \
  X(SKF_CloseContainer, (HCONTAINER hContainer))                                                        \
  X(SKF_GetContainerType, (HCONTAINER hContainer, ULONG * pulContainerType))                            \
  X(SKF_ExportCertificate, (HCONTAINER hContainer, BOOL bSignFlag, BYTE * pbCert, ULONG * pulCertLen))  \
  X(SKF_ExportPublicKey, (HCONTAINER hContainer, BOOL bSignFlag, BYTE * pbBlob, ULONG * pulBlobLen))    \
  X(SKF_DigestInit, (DEVHANDLE hDev, ULONG ulAlgID, ECCPUBLICKEYBLOB * pPubKey, unsigned char* pucID,   \
                     ULONG ulIDLen, HANDLE* phHash))                                                    \
  X(SKF_Digest, (HANDLE hHash, BYTE * pbData, ULONG ulDataLen, BYTE * pbHashData, ULONG * pulHashLen))  \
  X(SKF_ECCSignData, (HCONTAINER hContainer, BYTE * pbData, ULONG ulDataLen,                            \
                      PECCSIGNATUREBLOB pSignature))                                                    \
  X(SKF_ExtECCVerify, (DEVHANDLE hDev, ECCPUBLICKEYBLOB * pECCPubKeyBlob, BYTE * pbData,                \
                       ULONG ulDataLen, PECCSIGNATUREBLOB pSignature))                                  \
  X(SKF_ExtECCEncrypt, (DEVHANDLE hDev, ECCPUBLICKEYBLOB * pECCPubKeyBlob, BYTE * pbPlainText,          \
                        ULONG ulPlainTextLen, PECCCIPHERBLOB pCipherText))                              \
  X(SKF_ECCExportSessionKey, (HCONTAINER hContainer, ULONG ulAlgId, ECCPUBLICKEYBLOB * pPubKey,         \
                              PECCCIPHERBLOB pData, HANDLE * phSessionKey))                             \
  X(SKF_ImportSessionKey, (HCONTAINER hContainer, ULONG ulAlgId, BYTE * pbWrapedData,                   \
                           ULONG ulWrapedLen, HANDLE * phKey))                                          \
  X(SKF_GenRandom, (DEVHANDLE hDev, BYTE * pbRandom, ULONG ulRandomLen))                                \
  X(SKF_SetSymmKey, (DEVHANDLE hDev, BYTE * pbKey, ULONG ulAlgID, HANDLE * phKey))                      \
  X(SKF_EncryptInit, (HANDLE hKey, BLOCKCIPHERPARAM EncryptParam))                                      \
  X(SKF_Encrypt, (HANDLE hKey, BYTE * pbData, ULONG ulDataLen, BYTE * pbEncryptedData,                  \
                  ULONG * pulEncryptedLen))                                                             \
  X(SKF_DecryptInit, (HANDLE hKey, BLOCKCIPHERPARAM DecryptParam))                                      \
  X(SKF_Decrypt, (HANDLE hKey, BYTE * pbEncryptedData, ULONG ulEncryptedLen, BYTE * pbData,             \
                  ULONG * pulDataLen))                                                                  \
  X(SKF_CloseHandle, (HANDLE hHandle))

#define KEYSIGN_SKF_TYPEDEF(name, params) typedef ULONG(*name##_Fn) params;
KEYSIGN_SKF_FUNCTIONS(KEYSIGN_SKF_TYPEDEF)
#undef KEYSIGN_SKF_TYPEDEF

/* The private-key decryption export that the device table names
   ("PrvKeyDecrypt"): decrypts an ECCCIPHERBLOB (read up to its CipherLen)
   with the container's encryption key; the system passes 1 as ulKeyFlag.
   With pbPlain NULL it reports the plain length. */
typedef ULONG (*PrvKeyDecrypt_Fn)(HCONTAINER hContainer, ULONG ulKeyFlag, BYTE* pbCipherBlob, BYTE* pbPlain,
                                  ULONG* pulPlainLen);

#ifdef __cplusplus
}  // extern "C"

static_assert(sizeof(VERSION) == 2);
static_assert(sizeof(DEVINFO) == 294);
static_assert(offsetof(DEVINFO, SerialNumber) == 162);
static_assert(sizeof(RSAPUBLICKEYBLOB) == 268);
static_assert(sizeof(ECCPUBLICKEYBLOB) == 132);
static_assert(sizeof(ECCSIGNATUREBLOB) == 128);
static_assert(offsetof(ECCCIPHERBLOB, HASH) == 128);
static_assert(offsetof(ECCCIPHERBLOB, CipherLen) == 160);
static_assert(offsetof(ECCCIPHERBLOB, Cipher) == SKF_ECC_CIPHER_OFFSET);
static_assert(sizeof(BLOCKCIPHERPARAM) == 44);
static_assert(sizeof(FILEATTRIBUTE) == 44);
static_assert(offsetof(FILEATTRIBUTE, FileSize) == 32);
#endif

#endif
