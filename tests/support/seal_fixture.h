// Seal containers and bodies for the seal tests, made by hand.
#pragma once

#include <vector>

#include "platform/win32/types.h"
#include "support/bytes.h"
#include "support/process.h"

namespace testsupport {

// Unsets the seal key setting and drops the open container for the length
// of a scope (and at its end again).
class SealScope {
 public:
  SealScope();
  ~SealScope();
  SealScope(const SealScope&) = delete;
  SealScope& operator=(const SealScope&) = delete;

 private:
  ScopedEnv key_;
};

// A 24-bit BMP file of width x height pixels: 54 header bytes of 0xEE (the
// container's writer skips them unread), then rows of a counting pattern.
Bytes Bmp24(int width, int height);
// The same rows as a whole BMP file with true headers, rows bottom first.
Bytes Bmp24File(int width, int height);

// A record: the head (size, id, owner, type, flags) and size - 16 bytes of
// filler; fewer head bytes when size is below 16.
Bytes Record(uint32_t size, uint32_t id, uint32_t owner, uint16_t type, uint16_t flags = 0);

// A picture record of bit count b and width x height pixels: for b up to 8
// a palette of 2^b entries (red i, green 255 - i, blue 3i), then the rows
// (of a bit count of 24 for b above 8) of a counting pattern; extra bytes
// of 0x77 after them, or fewer bytes when extra is negative.
Bytes PictureRecord(uint8_t bitCount, uint16_t width, uint16_t height, uint32_t id, int extra = 0);

// A stored container (default seal key) of a body of these records.
Bytes StoredBody(const std::vector<Bytes>& records);

// A plain body of records and the end record, its size and count set.
Bytes BodyOf(const std::vector<Bytes>& records);

// The gzip member of our compressor.
Bytes Gzip(const Bytes& data);

// A stored container around a member (any stored body, before the writer's
// transform) under the default seal key, with its digest fitted.
Bytes StoreMember(const Bytes& member, uint32_t plainLength, uint8_t random = 7);

// Fits the digest at offset 8 to bytes 24 onwards.
void FitDigest(Bytes& stored);

}  // namespace testsupport
