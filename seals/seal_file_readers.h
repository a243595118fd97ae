// Readers of the stored seal container on keys: the application file
// "_QOVA_SEALNAME_" of an SKF device's first application (the whole file,
// at most 39,998 bytes), and device file 0x40 of a HaiTai key (a 32-bit
// little-endian length n, 0 < n < 40,000, then the n bytes).
//
// Each returns a reader code; on 0, data holds what was read, or nothing
// (an SKF device without applications).  Every connection and library is
// released before a reader returns.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/win32/types.h"

using SealFileData = std::optional<std::vector<BYTE>>;

inline constexpr int kSealDeviceFailed = -1;   // SKF device, application list or application
inline constexpr int kSealNoLibrary = -206;    // no SKF library for the device, or it does not load
inline constexpr int kSealFileFailed = -209;   // SKF seal file missing, too large, unreadable; no HaiTai readers
inline constexpr int kSealNoHaiTaiKey = -211;  // no matching HaiTai key, or its seal file unreadable

inline constexpr size_t kMaxSkfSealFile = 39998;
inline constexpr uint32_t kHaiTaiSealLimit = 40000;  // the length word lies below it

// The SKF reader on the library whose device-name marker occurs in devName.
int ReadSealFileSkf(const char* devName, SealFileData& data);
// The SKF reader on a library named by the caller.
int ReadSealFileSkfWith(const std::string& library, const char* devName, SealFileData& data);

// The HaiTai key one of whose certificates (signing, then encryption) has
// the serial number certId, compared upper-cased (the caller's text stays).
int ReadSealFileHaiTaiByCert(const char* certId, SealFileData& data);
// The HaiTai key in the reader of that exact name.
int ReadSealFileHaiTaiByReader(const char* readerName, SealFileData& data);
