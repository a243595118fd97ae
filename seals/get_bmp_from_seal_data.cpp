// GetBmpFromSealData: the first picture of a stored seal container as the
// three parts of a BMP file.  It touches neither the last-error code nor
// the caller's buffer lengths (a first call with NULL buffers gives them).
#include <cstring>

#include "frame/export_guard.h"
#include "keysign.h"
#include "seals/open_seal.h"
#include "seals/seal_bitmap_parts.h"
#include "seals/seal_container.h"
#include "seals/seal_password.h"
#include "seals/seal_records.h"

namespace {

constexpr int kNoSeal = -1;
constexpr int kNoPicture = -2;

}  // namespace

// 0; -1 for a NULL length or data that does not open; -2 when the container
// holds no picture; -3 when the picture has no bitmap header.  On 0 the open
// container is dropped; on -2 and -3 it stays open.
extern "C" KEYSIGN_API int GetBmpFromSealData(const BYTE* seal, int sealLen, BYTE* bits, int* bitsLen, BYTE* info,
                                              int* infoLen, BYTE* fileHeader, int* fileHeaderLen) {
  return frame::GuardedOwnResult(kNoSeal, [&] {
    if (!bitsLen || !infoLen || !fileHeaderLen || ParseSealContainer(seal, sealLen) <= 0) return kNoSeal;
    const BYTE* record = FindSealPictureRecord(0, nullptr);
    if (!record) return kNoPicture;
    const bool isProtected = CheckSealPassword(record, nullptr, 0) == 0;
    SealBitmapParts parts;
    if (const int result = MakeSealBitmapParts(record, isProtected, bits != nullptr, parts); result != 0) {
      return result;
    }
    if (info) std::memcpy(info, parts.info.data(), parts.info.size());
    *infoLen = static_cast<int>(parts.info.size());
    if (fileHeader) std::memcpy(fileHeader, parts.fileHeader.data(), parts.fileHeader.size());
    *fileHeaderLen = static_cast<int>(parts.fileHeader.size());
    if (bits && !parts.bits.empty()) std::memcpy(bits, parts.bits.data(), parts.bits.size());
    *bitsLen = static_cast<int>(parts.imageSize);
    DropOpenSeal();
    return 0;
  });
}
