// GM/T 0031 seals made by `openssl asn1parse -genconf` from a configuration
// whose fields the tests change.
#pragma once

#include <string>

#include "support/bytes.h"

namespace testsupport {

inline constexpr char kSealPictureHex[] = "89504E470D0A1A0A0000000D49484452";  // the start of a PNG file

struct SealConf {
  std::string createDate = "UTCTIME:240315000000Z";
  std::string validStart = "UTCTIME:240315000000Z";
  std::string validEnd = "UTCTIME:340315000000Z";
  std::string extDatas = "IMPLICIT:0,SEQUENCE:exts";  // empty: none
  std::string esID = "IA5STRING:110108000000001";
  std::string picture = std::string("FORMAT:HEX,OCTETSTRING:") + kSealPictureHex;
  std::string signData = "FORMAT:HEX,BITSTRING:3045022100AB";
};

std::string SealConfText(const SealConf& c);
// The DER that openssl makes of a configuration (empty when it fails).
Bytes SealDer(const SealConf& c);
// openssl's Base64 of bytes, in its 64-column lines.
std::string OpensslBase64(const Bytes& der);

}  // namespace testsupport
