// An SM2 public key of OpenSSL from a key blob (right-aligned 32-byte
// coordinates in 64-byte fields).
#pragma once

#include "keys/abi/skf_types.h"
#include "platform/openssl/ossl_ptr.h"

// Null when OpenSSL refuses the point.
platform::PkeyPtr PublicKeyOfBlob(const ECCPUBLICKEYBLOB& blob);
