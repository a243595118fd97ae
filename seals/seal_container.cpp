#include "seals/seal_container.h"

#include <climits>
#include <cstring>
#include <new>

#include "codecs/des.h"
#include "codecs/little_endian.h"
#include "codecs/md5.h"
#include "platform/win32/crt_rand.h"
#include "seals/open_seal.h"
#include "seals/seal_date.h"
#include "seals/seal_format.h"
#include "seals/seal_gzip.h"
#include "seals/seal_key.h"

namespace {

void Digest(BYTE out[16], const BYTE* stored, size_t total) {
  Md5Digest(out, stored + seal::kDigestedFrom, static_cast<unsigned>(total - seal::kDigestedFrom));
}

}  // namespace

int ParseSealContainer(const BYTE* data, int len) {
  if (!data || len < static_cast<int>(seal::kMinTotal)) return 0;
  const size_t total = Le32(data + seal::kTotalAt);
  if (total < seal::kMinTotal || total > static_cast<size_t>(len) ||
      std::memcmp(data + seal::kMagicAt, seal::kMagic, sizeof seal::kMagic) != 0 ||
      Le16(data + seal::kVersionAt) != seal::kVersion) {
    return 0;
  }
  BYTE digest[16];
  Digest(digest, data, total);
  if (std::memcmp(digest, data + seal::kDigestAt, sizeof digest) != 0) return 0;
  if (data[seal::kRandomAt] == 0) return -1;
  const std::optional<SealKey> key = SealKeyFromSetting();
  // The output may not pass the plain length by a byte, nor the gzip limit.
  const size_t plain = Le32(data + seal::kPlainLengthAt);
  if (!key || plain < seal::kFirstRecordAt || plain > CGzipDecompressor::kDefaultMaxOutput) return 0;
  try {
    std::vector<BYTE> work(data + seal::kHeaderSize, data + total);
    DesRun(work.data(), work.data(), static_cast<int>(work.size()), key->data(), static_cast<int>(key->size()), 0);
    std::vector<BYTE> body;
    int bodyLen = 0, membersLen = 0;
    GzipDecompressToGlobal(work.data(), static_cast<int>(work.size()), body, &bodyLen, plain + 1, &membersLen);
    // A member followed by padding: the member's output is the body.
    if (static_cast<size_t>(bodyLen) != plain && static_cast<size_t>(membersLen) == plain) bodyLen = membersLen;
    if (static_cast<size_t>(bodyLen) != plain || Le32(body.data() + seal::kBodySizeAt) != plain ||
        Le16(body.data() + seal::kBodyCountAt) < 2) {
      return 0;
    }
    body.resize(plain);  // without the zero byte (or the padding) after the output
    SealContainerHeader header;
    std::memcpy(header.data(), data, header.size());
    g_sealHeader = header;
    g_sealBody = std::move(body);
    return static_cast<int>(total);
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

int SerialiseSealContainer(std::vector<BYTE>& out) {
  if (!g_sealHeader || g_sealBody.size() < seal::kFirstRecordAt) return 0;
  const std::optional<SealKey> key = SealKeyFromSetting();
  const size_t bodySize = Le32(g_sealBody.data() + seal::kBodySizeAt);
  if (!key || bodySize > g_sealBody.size() || bodySize > INT_MAX) return 0;
  try {
    std::vector<BYTE> gz;
    int gzLen = 0;
    GzipCompressToGlobal(g_sealBody.data(), static_cast<int>(bodySize), gz, &gzLen);
    if (gz.empty() || static_cast<size_t>(gzLen) > INT_MAX - seal::kHeaderSize) return 0;
    const size_t total = seal::kHeaderSize + gz.size();
    std::vector<BYTE> stored(total, 0);

    SealContainerHeader& header = *g_sealHeader;
    PutLe32(header.data() + seal::kDateCodeAt, SealDateCodeToday());
    PutLe32(header.data() + seal::kTotalAt, static_cast<DWORD>(total));
    PutLe32(header.data() + seal::kPlainLengthAt, static_cast<DWORD>(bodySize));
    std::memcpy(stored.data(), header.data(), header.size());
    stored[seal::kRandomAt] = static_cast<BYTE>(platform::CrtRand() % 127 + 1);
    DesRun(gz.data(), gz.data(), gzLen, key->data(), static_cast<int>(key->size()), 1);
    std::memcpy(stored.data() + seal::kHeaderSize, gz.data(), gz.size());
    Digest(stored.data() + seal::kDigestAt, stored.data(), total);
    out = std::move(stored);
    return static_cast<int>(total);
  } catch (const std::bad_alloc&) {
    return 0;
  }
}
