#include "support/seal_fixture.h"

#include <algorithm>

#include "codecs/des.h"
#include "codecs/gzip.h"
#include "codecs/little_endian.h"
#include "codecs/md5.h"
#include "platform/drawing/bmp_format.h"
#include "seals/open_seal.h"
#include "seals/seal_key.h"

namespace testsupport {

SealScope::SealScope() : key_(kSealKeySetting, nullptr) { DropOpenSeal(); }

SealScope::~SealScope() { DropOpenSeal(); }

Bytes Bmp24(int width, int height) {
  Bytes bmp(54, 0xEE);
  const size_t row = (static_cast<size_t>(width) * 24 + 31) / 32 * 4;
  for (size_t i = 0; i < row * static_cast<size_t>(height); ++i) bmp.push_back(static_cast<uint8_t>(i * 7 + 1));
  return bmp;
}

Bytes Bmp24File(int width, int height) {
  const Bytes pattern = Bmp24(width, height);
  const Bytes rows(pattern.begin() + 54, pattern.end());
  const auto info = platform::drawing::BmpInfoPart(width, height, 24, static_cast<uint32_t>(rows.size()), {});
  return platform::drawing::BmpFile(info, rows);
}

Bytes Record(uint32_t size, uint32_t id, uint32_t owner, uint16_t type, uint16_t flags) {
  Bytes head(16, 0);
  PutLe32(head.data(), size);
  PutLe32(head.data() + 4, id);
  PutLe32(head.data() + 8, owner);
  PutLe16(head.data() + 12, type);
  PutLe16(head.data() + 14, flags);
  head.resize(size < 16 ? size : 16);
  head.resize(size, 0x5A);
  return head;
}

Bytes BodyOf(const std::vector<Bytes>& records) {
  Bytes body(8, 0);
  for (const Bytes& r : records) body.insert(body.end(), r.begin(), r.end());
  const Bytes end = Record(14, 0, 0, 117);
  body.insert(body.end(), end.begin(), end.end());
  PutLe32(body.data(), static_cast<uint32_t>(body.size()));
  PutLe16(body.data() + 4, static_cast<uint16_t>(records.size() + 1));
  return body;
}

Bytes PictureRecord(uint8_t bitCount, uint16_t width, uint16_t height, uint32_t id, int extra) {
  Bytes record = Record(296, id, 1, 1);
  std::fill(record.begin() + 16, record.end(), 0);
  record[27] = bitCount;
  PutLe16(record.data() + 292, width);
  PutLe16(record.data() + 294, height);
  const unsigned rowBits = bitCount <= 8 ? bitCount : 24;
  if (bitCount <= 8) {
    for (unsigned i = 0; i < (1u << bitCount); ++i) {
      record.insert(record.end(), {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(3 * i)});
    }
  }
  const size_t rows = (static_cast<size_t>(width) * rowBits + 31) / 32 * 4 * height;
  for (size_t i = 0; i < rows; ++i) record.push_back(static_cast<uint8_t>(i * 13 + 5));
  if (extra >= 0) {
    record.insert(record.end(), static_cast<size_t>(extra), 0x77);
  } else {
    record.resize(record.size() - static_cast<size_t>(-extra));
  }
  PutLe32(record.data(), static_cast<uint32_t>(record.size()));
  return record;
}

Bytes StoredBody(const std::vector<Bytes>& records) {
  const Bytes body = BodyOf(records);
  return StoreMember(Gzip(body), static_cast<uint32_t>(body.size()));
}

Bytes Gzip(const Bytes& data) {
  CGzipCompressor gz(data.data(), static_cast<int>(data.size()));
  return Bytes(gz.Buffer(), gz.Buffer() + gz.Length());
}

Bytes StoreMember(const Bytes& member, uint32_t plainLength, uint8_t random) {
  Bytes stored(44, 0);
  stored[0] = 'L';
  stored[1] = 'A';
  stored[2] = 'E';
  stored[3] = 'S';
  PutLe16(stored.data() + 24, 6);
  stored[28] = random;
  PutLe32(stored.data() + 32, 9004);
  PutLe32(stored.data() + 40, plainLength);
  Bytes body = member;
  DesRun(body.data(), body.data(), static_cast<int>(body.size()), kDefaultSealKey.data(), 16, 1);
  stored.insert(stored.end(), body.begin(), body.end());
  PutLe32(stored.data() + 4, static_cast<uint32_t>(stored.size()));
  FitDigest(stored);
  return stored;
}

void FitDigest(Bytes& stored) {
  Md5Digest(stored.data() + 8, stored.data() + 24, static_cast<unsigned>(stored.size() - 24));
}

}  // namespace testsupport
