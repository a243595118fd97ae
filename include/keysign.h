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

}

#endif
