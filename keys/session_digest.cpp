#include "keys/session_digest.h"

#include <cstring>

#include "codecs/gm_oids.h"

bool StartSkfDigest(const SkfFunctions& fn, DEVHANDLE device, bool sha1, ECCPUBLICKEYBLOB& pub, HANDLE* hash) {
  unsigned char id[64] = {};
  std::memcpy(id, gm::kSm2DefaultUserId, gm::kSm2DefaultUserIdLength);
  *hash = nullptr;
  const ULONG rv = sha1 ? fn.SKF_DigestInit(device, SGD_SHA1, nullptr, nullptr, 0, hash)
                        : fn.SKF_DigestInit(device, SGD_SM3, &pub, id, gm::kSm2DefaultUserIdLength, hash);
  if (rv == SAR_OK && *hash) return true;
  *hash = nullptr;
  return false;
}

bool RunSkfDigest(const SkfFunctions& fn, HANDLE hash, const BYTE* data, ULONG length, std::vector<BYTE>& digest) {
  BYTE* in = const_cast<BYTE*>(data);
  ULONG size = 0;
  digest.clear();
  if (fn.SKF_Digest(hash, in, length, nullptr, &size) != SAR_OK || size == 0) return false;
  digest.assign(size, 0);
  if (fn.SKF_Digest(hash, in, length, digest.data(), &size) != SAR_OK || size > digest.size()) {
    digest.clear();
    return false;
  }
  digest.resize(size);
  return true;
}
