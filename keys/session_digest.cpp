#include "keys/session_digest.h"

#include <cstring>

#include "codecs/gm_oids.h"
#include "frame/error_codes.h"
#include "frame/settings.h"

int ExportSessionPublicKey(const SkfSession& session, ECCPUBLICKEYBLOB& pub) {
  std::memset(&pub, 0, sizeof pub);
  ULONG length = sizeof pub;
  if (!session.loaded() || !session.container ||
      session.fn().SKF_ExportPublicKey(session.container.get(), session.signKeyFlag, reinterpret_cast<BYTE*>(&pub),
                                       &length) != SAR_OK) {
    return err::kNoPublicKeyCert;
  }
  return 0;
}

int SessionDigest::Begin(HashChoice choice) {
  ECCPUBLICKEYBLOB pub;
  if (int code = ExportSessionPublicKey(session_, pub)) return code;
  return Start(pub, choice == HashChoice::kBySetting && Sm2DigestIsSha1());
}

int SessionDigest::Start(ECCPUBLICKEYBLOB& pub, bool sha1) {
  hash_.reset();
  if (!session_.device) return err::kCreateHash;
  const SkfFunctions& fn = session_.fn();
  unsigned char id[64] = {};
  std::memcpy(id, gm::kSm2DefaultUserId, gm::kSm2DefaultUserIdLength);
  HANDLE hash = nullptr;
  const ULONG rv = sha1 ? fn.SKF_DigestInit(session_.device.get(), SGD_SHA1, nullptr, nullptr, 0, &hash)
                        : fn.SKF_DigestInit(session_.device.get(), SGD_SM3, &pub, id,
                                            static_cast<ULONG>(gm::kSm2DefaultUserIdLength), &hash);
  if (rv != SAR_OK || !hash) return err::kCreateHash;
  hash_ = SkfObject(fn, hash);
  return 0;
}

int SessionDigest::Compute(const BYTE* data, ULONG length, std::vector<BYTE>& digest) {
  digest.clear();
  if (!hash_ || !session_.loaded()) return err::kBadHash;
  const SkfFunctions& fn = session_.fn();
  BYTE* in = const_cast<BYTE*>(data);
  ULONG size = 0;
  if (fn.SKF_Digest(hash_.get(), in, length, nullptr, &size) != SAR_OK || size == 0) return err::kBadHash;
  digest.assign(size, 0);
  if (fn.SKF_Digest(hash_.get(), in, length, digest.data(), &size) != SAR_OK || size > digest.size()) {
    digest.clear();
    return err::kBadHash;
  }
  digest.resize(size);
  return 0;
}

int SkfSessionDigest(const SkfSession& session, const BYTE* data, ULONG length, HashChoice choice,
                     std::vector<BYTE>& digest) {
  SessionDigest steps(session);
  if (int code = steps.Begin(choice)) return code;
  return steps.Compute(data, length, digest);
}
