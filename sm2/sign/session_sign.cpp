#include "sm2/sign/session_sign.h"

#include <cstring>

#include "codecs/base64.h"
#include "frame/export_args.h"
#include "frame/last_error.h"
#include "frame/settings.h"
#include "sm2/session/pin_prompt.h"
#include "keys/session_digest.h"
#include "keys/skf_session.h"

namespace {

bool UsesSha1(HashChoice choice) { return choice == HashChoice::kBySetting && Sm2DigestIsSha1(); }

}  // namespace

int ExportSessionPublicKey(ECCPUBLICKEYBLOB& pub) {
  const SkfSession& s = g_skfSession;
  std::memset(&pub, 0, sizeof pub);
  ULONG length = sizeof pub;
  if (!s.loaded() || !s.container ||
      s.fn().SKF_ExportPublicKey(s.container, s.signKeyFlag, reinterpret_cast<BYTE*>(&pub), &length) != SAR_OK) {
    return frame::FailWith(err::kNoPublicKeyCert);
  }
  return 0;
}

SessionDigest::~SessionDigest() {
  if (hash_ && g_skfSession.loaded()) g_skfSession.fn().SKF_CloseHandle(hash_);
}

int SessionDigest::Begin(HashChoice choice) {
  ECCPUBLICKEYBLOB pub;
  if (ExportSessionPublicKey(pub) != 0) return -1;
  const SkfSession& s = g_skfSession;
  if (!s.device) return frame::FailWith(err::kCreateHash);
  if (!StartSkfDigest(s.fn(), s.device, UsesSha1(choice), pub, &hash_)) return frame::FailWith(err::kCreateHash);
  return 0;
}

int SessionDigest::Compute(const BYTE* data, ULONG length, std::vector<BYTE>& digest) {
  const SkfSession& s = g_skfSession;
  if (!hash_ || !s.loaded()) return frame::FailWith(err::kBadHash);
  return RunSkfDigest(s.fn(), hash_, data, length, digest) ? 0 : frame::FailWith(err::kBadHash);
}

int SkfSessionDigest(const BYTE* data, ULONG length, HashChoice choice, std::vector<BYTE>& digest) {
  SessionDigest session;
  if (session.Begin(choice) != 0) return -1;
  return session.Compute(data, length, digest);
}

int SkfSessionSign(const BYTE* digest, ULONG length, ECCSIGNATUREBLOB& blob) {
  std::memset(&blob, 0, sizeof blob);
  if (!g_skfSession.loaded() || !g_skfSession.container) return frame::FailWith(err::kSign);
  BYTE* in = const_cast<BYTE*>(digest);
  if (g_skfSession.fn().SKF_ECCSignData(g_skfSession.container, in, length, &blob) == SAR_OK) return 0;
  if (SM2ReverifySessionPin() != 0) return -1;
  if (g_skfSession.fn().SKF_ECCSignData(g_skfSession.container, in, length, &blob) != SAR_OK) {
    return frame::FailWith(err::kSign);
  }
  return 0;
}

int SkfSessionSignData(const BYTE* data, ULONG length, HashChoice choice, ECCSIGNATUREBLOB& blob) {
  std::vector<BYTE> digest;
  if (SkfSessionDigest(data, length, choice, digest) != 0) return -1;
  return SkfSessionSign(digest.data(), static_cast<ULONG>(digest.size()), blob);
}
