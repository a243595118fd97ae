// Digests on a key's device through its SKF library, for the signing
// session and for the verifications on a key.
#pragma once

#include <vector>

#include "keys/skf_library.h"

// Starts a digest on the device: SHA-1 (no key, no ID) when sha1 is set,
// else SM3 over Z || M with pub and the default user ID.  True with *hash
// set; false with *hash null.
bool StartSkfDigest(const SkfFunctions& fn, DEVHANDLE device, bool sha1, ECCPUBLICKEYBLOB& pub, HANDLE* hash);

// SKF_Digest in two calls: the length first, then the digest into a buffer
// of that length.  False (digest empty) when either call fails.
bool RunSkfDigest(const SkfFunctions& fn, HANDLE hash, const BYTE* data, ULONG length, std::vector<BYTE>& digest);
