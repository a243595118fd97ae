// `openssl asn1parse` of a DER file, line by line, for structure checks.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

// One line of `openssl asn1parse`: its offset, depth and "TYPE :value"
// (blanks squeezed), and the sizes of its header and content.
struct AsnLine {
  long offset;
  int depth;
  std::string text;
  long headerLength = 0;
  long length = 0;
};

// The lines of `openssl asn1parse -inform DER -in derFile extra`; a failing
// run is a test failure.
std::vector<AsnLine> AsnParse(const std::string& derFile, const std::string& extra = "");

// The content octets of the item of a line, from the DER it was parsed from.
std::string ContentOf(const std::string& der, const AsnLine& line);

// Writes the bytes that a Base64 text holds (decoded by `openssl base64`)
// to derFile and returns its name.
std::string DerFileOfBase64(const std::string& base64, const std::string& derFile);

// "d=N TYPE :value" for the lines down to maxDepth.
std::vector<std::string> Skeleton(const std::vector<AsnLine>& lines, int maxDepth);

}  // namespace testsupport
