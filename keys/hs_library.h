// Calls into the HaiTai device library GEA20060.dll.  The library is loaded
// through the device-library loader when first needed and then stays for the
// life of the process; every function is fetched by name.  While it is
// missing, or lacks one of its functions, every call fails with
// hs::kNoDevice.
#pragma once

#include "keys/abi/hs_api.h"

namespace hs {

// True when the library is loaded with all of its functions.
bool LibraryPresent();

int ListReaders(char* readers, int* length, int* count);
int GetDevState(const char* reader, int* state);
int ConnectDev(const char* reader, HSDEVICE* device);
int DisconnectDev(HSDEVICE device);
int BeginTransaction(HSDEVICE device);
int EndTransaction(HSDEVICE device);
int ListContainers(HSDEVICE device, char* containers, int* length, int* count);
int GetContainerParam(HSDEVICE device, const char* container, int* flags);
int ReadCert(HSDEVICE device, const char* container, int certType, BYTE* cert, int* length);
int GetCertInfo(HSDEVICE device, const char* container, int certType, BYTE* cert, int* length, BYTE* info);
int ReadFile(HSDEVICE device, int fileId, int offset, BYTE* buffer, int* length);
int ReadDSN(HSDEVICE device, BYTE* buffer, int* length);
int GetSerial(HSDEVICE device, BYTE* serial);
int VerifyUserPin(HSDEVICE device, const char* pin, int* retries);
int RSADecrypt(HSDEVICE device, const char* container, int keySpec, int flags, const BYTE* cipher,
               int cipherLength, BYTE* plain, int* plainLength);
int RSAEncryptSoft(const HSRsaPublicKey& key, int flags, const BYTE* data, int dataLength, BYTE* cipher,
                   int* cipherLength);
int DESCbc(const BYTE* key, int keyLength, const BYTE* iv, int mode, const BYTE* data, int dataLength, BYTE* out,
           int* outLength);

}  // namespace hs
