// DER TLVs (tag, definite length, value): one at a time, and the subject
// public key of a certificate found by position.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "platform/win32/types.h"

namespace platform {

// One TLV: its class (V_ASN1_UNIVERSAL, V_ASN1_CONTEXT_SPECIFIC, ...), tag
// number, whether it is constructed, its content, and the bytes after it.
struct DerItem {
  int cls = 0;
  int tag = 0;
  bool constructed = false;
  std::span<const BYTE> content;
  std::span<const BYTE> rest;
};

// The TLV at the start of der; nullopt when der does not start with a whole
// TLV of definite length.
std::optional<DerItem> DerNext(std::span<const BYTE> der);

// The content of the TLV at the start of der; nullopt as DerNext.  Bytes
// after it are ignored.
std::optional<std::span<const BYTE>> DerContent(std::span<const BYTE> der);

// The subject public key of a certificate (the BIT STRING's bytes after its
// unused-bits octet), taken by walking the certificate's outer fields
// without decoding them; nullopt when they are not there in order.  Bytes
// after the certificate are ignored.
std::optional<std::span<const BYTE>> CertPublicKeyBits(std::span<const BYTE> cert);

}  // namespace platform
