// Digests on the device of a session: SM3 over Z || M with a public key and
// the default user ID, or SHA-1, computed by the key's library.  Used by the
// signing operations on the SkfSession and by the short sessions of the
// verifications on a key.
#pragma once

#include <vector>

#include "keys/skf_session.h"

// SM3 always, or by the hash-algorithm setting (Sm2DigestIsSha1).
enum class HashChoice { kBySetting, kSm3 };

// The session container's public key (of the session's key kind).  0, or
// err::kNoPublicKeyCert (also when no container is open).
int ExportSessionPublicKey(const SkfSession& session, ECCPUBLICKEYBLOB& pub);

// A digest in two steps, so that the file forms can read their input
// between them.  The digest handle is closed when the object goes.
class SessionDigest {
 public:
  explicit SessionDigest(const SkfSession& session) : session_(session) {}

  // Exports the container's public key (also for SHA-1, which does not use
  // it) and starts the digest.  0, err::kNoPublicKeyCert or
  // err::kCreateHash.
  int Begin(HashChoice choice);
  // Starts the digest with a key of the caller's: SHA-1 (no key, no ID) when
  // sha1 is set, else SM3 with pub.  0 or err::kCreateHash.
  int Start(ECCPUBLICKEYBLOB& pub, bool sha1);
  // The digest of data, with the length the key reports.  0 or
  // err::kBadHash.
  int Compute(const BYTE* data, ULONG length, std::vector<BYTE>& digest);

 private:
  const SkfSession& session_;
  SkfObject hash_;
};

// Both steps at once: 0 or the code of the step that failed.
int SkfSessionDigest(const SkfSession& session, const BYTE* data, ULONG length, HashChoice choice,
                     std::vector<BYTE>& digest);
