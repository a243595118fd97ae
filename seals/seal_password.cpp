#include "seals/seal_password.h"

#include <openssl/crypto.h>

#include <cstring>

#include "codecs/little_endian.h"
#include "codecs/md5.h"
#include "seals/open_seal.h"
#include "seals/seal_format.h"
#include "seals/seal_records.h"

int CheckSealPassword(const BYTE* pictureRecord, const char* password, int fallback) {
  if (!pictureRecord) return 0;
  const DWORD id = Le32(pictureRecord + seal::kRecordIdAt);
  const BYTE* record = FindSealRecord(seal::kTypePassword, seal::kTypePassword, 0, id, nullptr, g_sealBody);
  if (!record || !(Le16(record + seal::kRecordFlagsAt) & seal::kPasswordProtects)) return 1;
  if (password && *password) {
    BYTE digest[16];
    Md5Digest(digest, reinterpret_cast<const BYTE*>(password), static_cast<unsigned>(std::strlen(password)));
    if (CRYPTO_memcmp(digest, record + seal::kPasswordDigestAt, sizeof digest) == 0) return 1;
  }
  return fallback ? 1 : 0;
}
