/* What the software token exports beside the SKF functions the system
   calls: the GM/T 0016 functions of provisioning, and a few of its own
   (device creation, the encryption key pair, the count of open handles). */
#ifndef KEYSIGN_SOFTSKF_EXTRA_H
#define KEYSIGN_SOFTSKF_EXTRA_H

#include "keys/abi/skf_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define SOFTSKF_EXTRA_FUNCTIONS(X)                                                                            \
  X(SKF_CreateApplication, (DEVHANDLE hDev, LPSTR szAppName, LPSTR szAdminPin, ULONG dwAdminPinRetryCount, \
                            LPSTR szUserPin, ULONG dwUserPinRetryCount, ULONG dwCreateFileRights,          \
                            HAPPLICATION * phApplication))                                                  \
  X(SKF_GetPINInfo, (HAPPLICATION hApplication, ULONG ulPINType, ULONG * pulMaxRetryCount,                  \
                     ULONG * pulRemainRetryCount, BOOL * pbDefaultPin))                                     \
  X(SKF_EnumFiles, (HAPPLICATION hApplication, LPSTR szFileList, ULONG * pulSize))                          \
  X(SKF_CreateContainer, (HAPPLICATION hApplication, LPSTR szContainerName, HCONTAINER * phContainer))      \
  X(SKF_DeleteContainer, (HAPPLICATION hApplication, LPSTR szContainerName))                                \
  X(SKF_GenECCKeyPair, (HCONTAINER hContainer, ULONG ulAlgId, ECCPUBLICKEYBLOB * pBlob))                    \
  X(SKF_GenRSAKeyPair, (HCONTAINER hContainer, ULONG ulBitsLen, RSAPUBLICKEYBLOB * pBlob))                  \
  X(SKF_ImportCertificate, (HCONTAINER hContainer, BOOL bSignFlag, BYTE * pbCert, ULONG ulCertLen))         \
  /* A device folder under $KEYSIGN_HOME/tokens (serial at most 31 characters). */                         \
  X(SoftSKF_InitDevice, (LPSTR szName, LPSTR szSerial, LPSTR szLabel))                                      \
  X(SoftSKF_DeleteDevice, (LPSTR szName))                                                                   \
  /* The encryption pair of an ECC container (GM/T 0016 keys receive it enveloped from a CA). */          \
  X(SoftSKF_GenECCEncryptionKeyPair, (HCONTAINER hContainer, ECCPUBLICKEYBLOB * pBlob))

#define SOFTSKF_EXTRA_TYPEDEF(name, params) typedef ULONG(*name##_Fn) params;
SOFTSKF_EXTRA_FUNCTIONS(SOFTSKF_EXTRA_TYPEDEF)
#undef SOFTSKF_EXTRA_TYPEDEF

/* Handles (devices, applications, containers, digests, keys) open now in
   this process: for leak checks. */
typedef ULONG (*SoftSKF_OpenHandleCount_Fn)(void);

#ifdef __cplusplus
}
#endif

#endif
