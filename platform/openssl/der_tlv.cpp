#include "platform/openssl/der_tlv.h"

#include <openssl/asn1.h>
#include <openssl/err.h>

#include <climits>
#include <vector>

namespace platform {

std::optional<std::span<const BYTE>> DerContent(std::span<const BYTE> der) {
  if (der.empty() || der.size() > static_cast<size_t>(LONG_MAX)) return std::nullopt;
  const unsigned char* p = der.data();
  long len = 0;
  int tag = 0;
  int cls = 0;
  const int rc = ASN1_get_object(&p, &len, &tag, &cls, static_cast<long>(der.size()));
  if ((rc & 0x80) || rc == 0x21) {  // error, or indefinite length
    ERR_clear_error();
    return std::nullopt;
  }
  return std::span<const BYTE>(p, static_cast<size_t>(len));
}

std::optional<DerTlv> ReadTlv(std::span<const BYTE> der) {
  if (der.size() < 2 || (der[0] & 0x1F) == 0x1F) return std::nullopt;
  size_t header = 2;
  size_t length = der[1];
  if (length & 0x80) {
    const size_t octets = length & 0x7F;
    if (octets == 0 || octets > 4 || der.size() < 2 + octets) return std::nullopt;  // indefinite or too long
    length = 0;
    for (size_t i = 0; i < octets; ++i) length = length << 8 | der[2 + i];
    header += octets;
  }
  if (length > der.size() - header) return std::nullopt;
  return DerTlv{der[0], der.first(header + length), der.subspan(header, length)};
}

bool IsWholeDer(std::span<const BYTE> der) {
  auto top = ReadTlv(der);
  if (!top || top->whole.size() != der.size()) return false;
  // The ends of the constructed values around the position, innermost last.
  std::vector<size_t> ends = {der.size()};
  size_t at = 0;
  while (!ends.empty()) {
    if (at == ends.back()) {
      ends.pop_back();
      continue;
    }
    auto tlv = ReadTlv(der.subspan(at, ends.back() - at));
    if (!tlv) return false;
    if (tlv->tag & 0x20) {
      ends.push_back(at + tlv->whole.size());
      at += tlv->whole.size() - tlv->content.size();
    } else {
      at += tlv->whole.size();
    }
  }
  return true;
}

std::optional<DerTlv> DerCursor::Next() {
  auto tlv = ReadTlv(rest_);
  if (tlv) rest_ = rest_.subspan(tlv->whole.size());
  return tlv;
}

std::optional<DerTlv> DerCursor::NextIf(BYTE tag) {
  if (rest_.empty() || rest_[0] != tag) return std::nullopt;
  return Next();
}

}  // namespace platform
