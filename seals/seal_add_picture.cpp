/*
 * Lays out a complete container body in a local buffer, draws an id for its picture record, and
 * only then replaces the process-wide header and body. Until that point a failed allocation leaves
 * the open container as it was.
 */
#include "seals/seal_add_picture.h"

#include <climits>
#include <cstring>
#include <new>
#include <vector>

#include "codecs/little_endian.h"
#include "seals/open_seal.h"
#include "seals/seal_date.h"
#include "seals/seal_format.h"
#include "seals/seal_ids.h"
#include "seals/seal_records.h"

namespace {

constexpr DWORD kHundred = 100;
constexpr BYTE kBitCount = 24;

void PutRecordHead(BYTE* record, size_t size, DWORD id, DWORD owner, WORD type) {
  PutLe32(record + seal::kRecordSizeAt, static_cast<DWORD>(size));
  PutLe32(record + seal::kRecordIdAt, id);
  PutLe32(record + seal::kRecordOwnerAt, owner);
  PutLe16(record + seal::kRecordTypeAt, type);
}

}  // namespace

const BYTE* AddSealPictureRecord(WORD flags, const char* text1, const char* text2, const char* text3, const char* text4,
                                 DWORD number, const BYTE* bmp, int bmpLen, WORD width, WORD height) {
  // The comparison is signed, so a negative length is refused too. Exactly 54 bytes pass and give
  // a record with no picture data.
  if (!bmp || bmpLen < static_cast<int>(seal::kBmpHeadersSize)) return nullptr;
  const size_t dataLen = static_cast<size_t>(bmpLen) - seal::kBmpHeadersSize;
  const size_t recordSize = seal::kPictureDataAt + dataLen;
  const size_t bodySize = seal::kEmptyBodySize + recordSize;
  if (bodySize > INT_MAX) return nullptr;
  try {
    std::vector<BYTE> body(bodySize, 0);
    PutLe32(body.data() + seal::kBodySizeAt, static_cast<DWORD>(bodySize));
    // The count includes the end record: one picture plus one end.
    PutLe16(body.data() + seal::kBodyCountAt, 2);

    BYTE* record = body.data() + seal::kFirstRecordAt;
    // Id 0 is provisional; the real one is written once the body is finished.
    PutRecordHead(record, recordSize, 0, seal::kPictureOwner, seal::kTypePicture);
    PutLe16(record + seal::kRecordFlagsAt, flags);
    PutLe32(record + seal::kPictureDateCodeAt, SealDateCodeToday());
    PutLe32(record + seal::kPictureHundredAt, kHundred);
    record[seal::kPictureBitCountAt] = kBitCount;
    const char* texts[seal::kPictureTexts] = {text1, text2, text3, text4};
    // At most 63 bytes are copied into a field that is already zeroed, so a 70-byte text is cut
    // and its last byte stays NUL.
    for (int i = 0; i < seal::kPictureTexts; ++i) {
      if (texts[i]) {
        std::memcpy(record + seal::kPictureTextAt + i * seal::kPictureTextSize, texts[i],
                    strnlen(texts[i], seal::kPictureTextSize - 1));
      }
    }
    PutLe32(record + seal::kPictureNumberAt, number);
    for (size_t at : {seal::kPictureWidthAt, seal::kPictureWidthCopyAt}) PutLe16(record + at, width);
    for (size_t at : {seal::kPictureHeightAt, seal::kPictureHeightCopyAt}) PutLe16(record + at, height);
    std::memcpy(record + seal::kPictureDataAt, bmp + seal::kBmpHeadersSize, dataLen);
    // The end record must start exactly where the picture record's stated size ends.
    PutRecordHead(record + recordSize, seal::kEndRecordSize, 0, 0, seal::kTypeEnd);

    // The id is drawn against the new body, whose other record is the end record.
    const DWORD id = NewSealRecordIdFor(body);
    PutLe32(record + seal::kRecordIdAt, id);

    SealContainerHeader header{};
    std::memcpy(header.data() + seal::kMagicAt, seal::kMagic, sizeof seal::kMagic);
    PutLe16(header.data() + seal::kVersionAt, seal::kVersion);
    g_sealHeader = header;
    // Moving the vector allocates nothing, so header and body change together. The returned
    // pointer refers into g_sealBody and dies when that is replaced or dropped.
    g_sealBody = std::move(body);
    return FindSealPictureRecord(id, nullptr);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}
