// Digests and SM2 signatures computed by the key of the open SkfSession.
// Each step sets the last-error code itself when it fails.
#pragma once

#include <string>
#include <vector>

#include "keys/abi/skf_types.h"

// SM3 always, or by the hash-algorithm setting: SHA-1 exactly when it is
// "SHA1SM2", else SM3.
enum class HashChoice { kBySetting, kSm3 };

// The session container's public key (of the session's key kind).  0, or
// -1 with -10101015 (also when no container is open).
int ExportSessionPublicKey(ECCPUBLICKEYBLOB& pub);

// A digest on the session's device, in two steps so that the file forms can
// read their input between them.  The digest handle is closed on every path.
class SessionDigest {
 public:
  SessionDigest() = default;
  ~SessionDigest();
  SessionDigest(const SessionDigest&) = delete;
  SessionDigest& operator=(const SessionDigest&) = delete;

  // Exports the public key (also for SHA-1, which does not use it) and
  // starts the digest: SM3 over Z || M with the default user ID, or SHA-1.
  // 0, or -1 with -10101015 or -10101043.
  int Begin(HashChoice choice);
  // The digest of data, with the length the key reports.  0, or -1 with
  // -10101031.
  int Compute(const BYTE* data, ULONG length, std::vector<BYTE>& digest);

 private:
  HANDLE hash_ = nullptr;
};

// Both steps at once.
int SkfSessionDigest(const BYTE* data, ULONG length, HashChoice choice, std::vector<BYTE>& digest);

// The signature blob of a digest by the session's container.  When the key
// refuses, the PIN is asked for once (SM2ReverifySessionPin) and the
// signature tried once more.  0, or -1 with the re-prompt's code or
// -10101019 (also when no container is open).
int SkfSessionSign(const BYTE* digest, ULONG length, ECCSIGNATUREBLOB& blob);

// Digest by choice, then signature.
int SkfSessionSignData(const BYTE* data, ULONG length, HashChoice choice, ECCSIGNATUREBLOB& blob);

