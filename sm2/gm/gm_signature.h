// An SM2 signature as the key library returns it (the 128-byte GM/T 0016
// ECCSIGNATUREBLOB: r and s right-aligned in two 64-byte fields) and as the
// DER GM_SM2Signature.
#pragma once

#include <vector>

#include "platform/win32/types.h"

inline constexpr int kSm2SignatureBlobSize = 128;
inline constexpr int kSm2BlobROffset = 32;  // the 32 value bytes of r
inline constexpr int kSm2BlobSOffset = 96;  // the 32 value bytes of s
inline constexpr int kSm2ValueSize = 32;

// Blob to DER: R and S as minimal positive INTEGERs.  0 on success, -1 when
// the structure cannot be made.
int EncodeGMSM2Signature(const BYTE blob[kSm2SignatureBlobSize], std::vector<BYTE>& der);

// DER to blob.  R and S are read from their content octets in every form
// that writers make (gm::ValueOfIntegerContent: padding, short forms,
// negative 32-byte two's-complement values).  The SEQUENCE must have a
// definite length and nothing after it.  0 on success, -1 when the bytes are
// no signature.
int DecodeGMSM2Signature(const BYTE* der, int len, BYTE blob[kSm2SignatureBlobSize]);
