// The stored seal container and its plain body: offsets, sizes and values.
// All integers are little-endian and unsigned.
#pragma once

#include <array>
#include <cstddef>

#include "platform/win32/types.h"

namespace seal {

// The 44-byte header of the stored form.
inline constexpr size_t kHeaderSize = 44;
inline constexpr size_t kMagicAt = 0;   // "LAES"
inline constexpr size_t kTotalAt = 4;   // 44 + the stored body's length
inline constexpr size_t kDigestAt = 8;  // MD5 of bytes 24 to the end
inline constexpr size_t kDigestedFrom = 24;
inline constexpr size_t kVersionAt = 24;  // 16 bits
inline constexpr size_t kRandomAt = 28;   // 1 to 127
inline constexpr size_t kDateCodeAt = 32;
inline constexpr size_t kPlainLengthAt = 40;  // length of the plain body
inline constexpr BYTE kMagic[4] = {'L', 'A', 'E', 'S'};
inline constexpr WORD kVersion = 6;
// The shortest stored form: the header and a gzip member.
inline constexpr size_t kMinTotal = 66;

// The plain body: size, record count, reserved, then the records.
inline constexpr size_t kBodySizeAt = 0;
inline constexpr size_t kBodyCountAt = 4;  // 16 bits, the end record included
inline constexpr size_t kFirstRecordAt = 8;

// The head of every record.
inline constexpr size_t kRecordSizeAt = 0;
inline constexpr size_t kRecordIdAt = 4;
inline constexpr size_t kRecordOwnerAt = 8;
inline constexpr size_t kRecordTypeAt = 12;   // 16 bits
inline constexpr size_t kRecordFlagsAt = 14;  // 16 bits
inline constexpr size_t kRecordHeadSize = 16;

inline constexpr WORD kTypePicture = 1;
inline constexpr WORD kTypePassword = 80;
inline constexpr WORD kTypeEnd = 117;

// The end record has the first 14 bytes of a head only.
inline constexpr size_t kEndRecordSize = 14;
inline constexpr size_t kEmptyBodySize = kFirstRecordAt + kEndRecordSize;

// The picture record (type 1); its data follows the 296-byte head.
inline constexpr size_t kPictureDateCodeAt = 16;
inline constexpr size_t kPictureHundredAt = 20;
inline constexpr size_t kPictureBitCountAt = 27;  // 8 bits
inline constexpr size_t kPictureTextAt = 28;      // four texts of 64 bytes
inline constexpr size_t kPictureTextSize = 64;
inline constexpr int kPictureTexts = 4;
inline constexpr size_t kPictureNumberAt = 284;
inline constexpr size_t kPictureWidthCopyAt = 288;
inline constexpr size_t kPictureHeightCopyAt = 290;
inline constexpr size_t kPictureWidthAt = 292;
inline constexpr size_t kPictureHeightAt = 294;
inline constexpr size_t kPictureDataAt = 296;
inline constexpr DWORD kPictureOwner = 1;

// The password record (type 80): the MD5 of the password after the head.
inline constexpr size_t kPasswordDigestAt = 16;
inline constexpr size_t kPasswordRecordSize = 32;
inline constexpr WORD kPasswordProtects = 4;  // flag bit of a protected picture

// A 24-bit BMP file's headers, which the picture record leaves out.
inline constexpr size_t kBmpHeadersSize = 54;

// The application file of a key that holds its stored seal container.
inline constexpr char kKeySealFileName[] = "_QOVA_SEALNAME_";

}  // namespace seal

using SealContainerHeader = std::array<BYTE, seal::kHeaderSize>;
