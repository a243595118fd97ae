// The HaiTai device library (GEA20060.dll): its seventeen functions, the
// records they pass and the values the system uses.  Every function returns
// 0 on success and any other value on failure.  Lists are multi-strings:
// NUL-terminated names, an empty name at the end.
#pragma once

#include <cstdint>

#include "keysign/types.h"

#ifndef HS_EXPORT
#define HS_EXPORT
#endif

namespace hs {

inline constexpr int kOk = 0;
// Results of our stand-in; callers only tell 0 from the rest.
inline constexpr int kNoDevice = 1;        // the library or the device is not there
inline constexpr int kBadArgument = 2;
inline constexpr int kBufferTooSmall = 3;  // the length variable then holds the size needed
inline constexpr int kNotFound = 4;        // no such container, certificate or file
inline constexpr int kPinIncorrect = 5;
inline constexpr int kPinLocked = 6;
inline constexpr int kNotLoggedIn = 7;
inline constexpr int kCryptoFailed = 8;
inline constexpr int kStorage = 9;         // the device's state cannot be read or written
inline constexpr int kBusy = 10;           // a transaction is already open on the handle

inline constexpr int kStatePresent = 0x20;  // reader state: a key is inserted
inline constexpr int kCertSign = 2;         // certificate types
inline constexpr int kCertEncrypt = 1;
inline constexpr int kContainerDecrypt = 2;  // container flag: its key decrypts
inline constexpr int kKeyExchange = 1;       // key argument of HSRSADecrypt
inline constexpr int kFileSeal = 0x40;       // device file of the seal container
inline constexpr int kDesEncrypt = 1;
inline constexpr int kDesDecrypt = 2;

// The certificate information block of HSGetCertInfo: ten NUL-terminated
// text fields of 256 bytes.
inline constexpr int kInfoBlockSize = 2560;
inline constexpr int kInfoFieldSize = 256;
inline constexpr int kInfoSubjectDn = 0;
inline constexpr int kInfoIssuerDn = 256;
inline constexpr int kInfoNotBefore = 512;   // "YYYYMMDDHHMMSSZ", UTC
inline constexpr int kInfoNotAfter = 768;
inline constexpr int kInfoSubjectCn = 1024;
inline constexpr int kInfoSubjectOrg = 1280;
inline constexpr int kInfoIssuerOrg = 1536;
inline constexpr int kInfoIssuerCn = 1792;
inline constexpr int kInfoEmail = 2048;
inline constexpr int kInfoSerial = 2304;     // upper-case hexadecimal

}  // namespace hs

// An RSA public key as HSRSAEncryptSoft takes it (516 bytes, by value):
// modulus and exponent big-endian, right-aligned in their fields.
struct HSRsaPublicKey {
  uint32_t bitLen;
  uint8_t modulus[256];
  uint8_t exponent[256];
};
static_assert(sizeof(HSRsaPublicKey) == 516, "HSRsaPublicKey is 516 bytes");

using HSDEVICE = void*;

extern "C" {
HS_EXPORT int HSListReaders(char* readers, int* length, int* count);
HS_EXPORT int HSGetDevState(const char* reader, int* state);
HS_EXPORT int HSConnectDev(const char* reader, HSDEVICE* device);
HS_EXPORT int HSDisconnectDev(HSDEVICE device);
HS_EXPORT int HSBeginTransaction(HSDEVICE device);
HS_EXPORT int HSEndTransaction(HSDEVICE device);
HS_EXPORT int HSListContainers(HSDEVICE device, char* containers, int* length, int* count);
HS_EXPORT int HSGetContainerParam(HSDEVICE device, const char* container, int* flags);
HS_EXPORT int HSReadCert(HSDEVICE device, const char* container, int certType, BYTE* cert, int* length);
HS_EXPORT int HSGetCertInfo(HSDEVICE device, const char* container, int certType, BYTE* cert, int* length,
                            BYTE* info);
HS_EXPORT int HSReadFile(HSDEVICE device, int fileId, int offset, BYTE* buffer, int* length);
HS_EXPORT int HSReadDSN(HSDEVICE device, BYTE* buffer, int* length);
HS_EXPORT int HSGetSerial(HSDEVICE device, BYTE* serial);  // 8 bytes
HS_EXPORT int HSVerifyUserPin(HSDEVICE device, const char* pin, int* retries);
HS_EXPORT int HSRSADecrypt(HSDEVICE device, const char* container, int keySpec, int flags, const BYTE* cipher,
                           int cipherLength, BYTE* plain, int* plainLength);
HS_EXPORT int HSRSAEncryptSoft(HSRsaPublicKey key, int flags, const BYTE* data, int dataLength, BYTE* cipher,
                               int* cipherLength);
HS_EXPORT int HSDESCbc(const BYTE* key, int keyLength, const BYTE* iv, int mode, const BYTE* data,
                       int dataLength, BYTE* out, int* outLength);
}
