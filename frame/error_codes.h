// The last-error codes of the library, with their messages in
// frame/last_error.cpp.  Workers return them; only an export stores one as
// the last-error code.
#pragma once

namespace err {

// A failure that has no code of its own: the export stores nothing for it
// and the last-error code stays as it was.
inline constexpr int kNoCode = 1;

inline constexpr int kParam = -10101001;             // 参数错误
inline constexpr int kNoMemory = -10101002;          // 内存分配错误
inline constexpr int kBufferLength = -10101003;      // 获取缓冲区长度错误
inline constexpr int kToBase64 = -10101008;
inline constexpr int kFromBase64 = -10101009;        // Base64 to binary
inline constexpr int kOpenStore = -10101010;
inline constexpr int kChooseCert = -10101011;        // choice failed or cancelled
inline constexpr int kNoPrivateKeyCert = -10101013;
inline constexpr int kNoPublicKeyCert = -10101015;
inline constexpr int kCertNotFound = -10101018;
inline constexpr int kSign = -10101019;
inline constexpr int kVerify = -10101020;
inline constexpr int kEnvelope = -10101021;
inline constexpr int kOpenEnvelope = -10101022;
inline constexpr int kSignAndEncrypt = -10101023;
inline constexpr int kVerifySignedEnvelope = -10101024;
inline constexpr int kOpenFile = -10101025;
inline constexpr int kBadHash = -10101031;
inline constexpr int kNoMatchingOid = -10101034;
inline constexpr int kEmptyFile = -10101040;         // also: buffer for a file not had
inline constexpr int kOpenCsp = -10101041;
inline constexpr int kGenRandom = -10101042;
inline constexpr int kCreateHash = -10101043;
inline constexpr int kCreateKeyContainer = -10101044;
inline constexpr int kEnumDevice = -10101045;
inline constexpr int kConnectDevice = -10101046;
inline constexpr int kEnumApplication = -10101047;
inline constexpr int kOpenApplication = -10101048;
inline constexpr int kVerifyPin = -10101049;
inline constexpr int kEnumContainer = -10101050;
inline constexpr int kOpenContainer = -10101051;
inline constexpr int kSetSessionKey = -10101052;
inline constexpr int kEncryptInit = -10101053;
inline constexpr int kEncrypt = -10101054;
inline constexpr int kDecryptInit = -10101055;
inline constexpr int kDecrypt = -10101056;
inline constexpr int kAsymEncrypt = -10101057;
inline constexpr int kAsymDecrypt = -10101058;
inline constexpr int kExclusiveDevice = -10101059;
inline constexpr int kEmptyPin = -10101060;
inline constexpr int kBuildSm2P7 = -10101061;
inline constexpr int kParseSm2P7 = -10101062;
inline constexpr int kBuildGmEnvelope = -10101063;
inline constexpr int kParseGmEnvelope = -10101064;
inline constexpr int kInitGmLibrary = -10101065;
inline constexpr int kNoPrvKeyDecrypt = -10101066;

inline constexpr int kFirst = -10101067;  // lowest code of the table
inline constexpr int kLast = -10101001;   // highest code of the table

}  // namespace err
