#include "seals/seal_records.h"

#include <algorithm>
#include <functional>

#include "codecs/little_endian.h"
#include "seals/open_seal.h"
#include "seals/seal_format.h"

size_t SealRecordMinSize(WORD type) {
  switch (type) {
    case seal::kTypeEnd:
      return seal::kEndRecordSize;
    case seal::kTypePicture:
      return seal::kPictureDataAt;
    case seal::kTypePassword:
      return seal::kPasswordRecordSize;
    default:
      return seal::kRecordHeadSize;
  }
}

namespace {

// The size of the record at offset `at` when it is whole inside a body of
// `end` bytes, else 0.
size_t WholeRecordSize(const BYTE* body, size_t at, size_t end) {
  if (at > end || end - at < seal::kEndRecordSize) return 0;
  const size_t size = Le32(body + at + seal::kRecordSizeAt);
  const WORD type = Le16(body + at + seal::kRecordTypeAt);
  if (size < SealRecordMinSize(type) || size > end - at) return 0;
  return size;
}

}  // namespace

const BYTE* FindSealRecord(WORD typeLow, WORD typeHigh, DWORD id, DWORD owner, const BYTE* after,
                           std::span<const BYTE> body) {
  if (body.size() < seal::kFirstRecordAt) return nullptr;
  const BYTE* base = body.data();
  const size_t end = std::min<size_t>(body.size(), Le32(base + seal::kBodySizeAt));
  size_t at = seal::kFirstRecordAt;
  if (after) {
    const std::less<const BYTE*> before;
    if (before(after, base + seal::kFirstRecordAt) || !before(after, base + end)) return nullptr;
    at = static_cast<size_t>(after - base);
    const size_t size = WholeRecordSize(base, at, end);
    if (size == 0) return nullptr;
    at += size;
  }
  for (;;) {
    const size_t size = WholeRecordSize(base, at, end);
    if (size == 0) return nullptr;
    const BYTE* record = base + at;
    const WORD type = Le16(record + seal::kRecordTypeAt);
    if (type == seal::kTypeEnd) return nullptr;
    if ((typeLow == 0 || (type >= typeLow && type <= typeHigh)) &&
        (id == 0 || Le32(record + seal::kRecordIdAt) == id) &&
        (owner == 0 || Le32(record + seal::kRecordOwnerAt) == owner)) {
      return record;
    }
    at += size;
  }
}

const BYTE* FindSealPictureRecord(DWORD id, const BYTE* after) {
  return FindSealRecord(seal::kTypePicture, seal::kTypePicture, id, 0, after, g_sealBody);
}
