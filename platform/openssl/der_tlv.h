// DER TLVs (tag, definite length, value): the content octets of one, and a
// walk over the TLVs of a constructed value.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "platform/win32/types.h"

namespace platform {

// The content of the TLV at the start of der; nullopt when der does not
// start with a whole TLV of definite length.  Bytes after it are ignored.
std::optional<std::span<const BYTE>> DerContent(std::span<const BYTE> der);

// Identifier octets of the universal types that the walks read.
namespace der_tag {
inline constexpr BYTE kBoolean = 0x01;
inline constexpr BYTE kInteger = 0x02;
inline constexpr BYTE kBitString = 0x03;
inline constexpr BYTE kOctetString = 0x04;
inline constexpr BYTE kOid = 0x06;
inline constexpr BYTE kUtf8String = 0x0C;
inline constexpr BYTE kUtcTime = 0x17;
inline constexpr BYTE kGeneralizedTime = 0x18;
inline constexpr BYTE kBmpString = 0x1E;
inline constexpr BYTE kSequence = 0x30;
inline constexpr BYTE kSet = 0x31;
}  // namespace der_tag

// One TLV: its identifier octet, its whole bytes and its content octets.
struct DerTlv {
  BYTE tag = 0;
  std::span<const BYTE> whole;
  std::span<const BYTE> content;
};

// The TLV at the start of der, with a one-octet identifier and a definite
// length of at most four octets; nullopt when der does not start with a
// whole one.  Bytes after it are ignored.
std::optional<DerTlv> ReadTlv(std::span<const BYTE> der);

// True when der is exactly one TLV whose constructed values, down to the
// last, have definite lengths and hold whole TLVs: no bytes after it, no BER
// indefinite length anywhere.  Primitive contents are not looked into.
bool IsWholeDer(std::span<const BYTE> der);

// The TLVs of a constructed value's content, one after another.
class DerCursor {
 public:
  explicit DerCursor(std::span<const BYTE> content) : rest_(content) {}

  bool AtEnd() const { return rest_.empty(); }
  // The next TLV; nullopt when the rest does not start with a whole one.
  std::optional<DerTlv> Next();
  // The next TLV when its identifier is tag; nullopt, without moving, otherwise.
  std::optional<DerTlv> NextIf(BYTE tag);

 private:
  std::span<const BYTE> rest_;
};

}  // namespace platform
