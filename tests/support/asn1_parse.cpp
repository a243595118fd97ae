#include "support/asn1_parse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "support/process.h"
#include "support/sm2_keys.h"

namespace testsupport {

std::vector<AsnLine> AsnParse(const std::string& derFile, const std::string& extra) {
  auto r = Run("openssl asn1parse -inform DER -in " + ShellQuote(derFile) + " " + extra);
  EXPECT_EQ(r.exitCode, 0) << r.out;
  std::vector<AsnLine> lines;
  std::istringstream in(r.out);
  for (std::string line; std::getline(in, line);) {
    size_t d = line.find("d=");
    size_t body = line.find("prim:") != std::string::npos ? line.find("prim:") : line.find("cons:");
    if (d == std::string::npos || body == std::string::npos) continue;
    std::string text = SqueezeSpaces(line.substr(body + 5));
    while (!text.empty() && text.front() == ' ') text.erase(text.begin());
    while (!text.empty() && text.back() == ' ') text.pop_back();
    const size_t hl = line.find("hl="), l = line.find(" l=");
    lines.push_back({std::stol(line), std::stoi(line.substr(d + 2)), text,
                     hl == std::string::npos ? 0 : std::stol(line.substr(hl + 3)),
                     l == std::string::npos ? 0 : std::stol(line.substr(l + 3))});
  }
  return lines;
}

std::string ContentOf(const std::string& der, const AsnLine& line) {
  const size_t at = static_cast<size_t>(line.offset + line.headerLength);
  EXPECT_LE(at + static_cast<size_t>(line.length), der.size()) << line.text;
  return der.substr(std::min(at, der.size()), static_cast<size_t>(line.length));
}

std::string DerFileOfBase64(const std::string& base64, const std::string& derFile) {
  WriteFile(derFile + ".b64", base64);
  auto r = Run("openssl base64 -d -A -in " + ShellQuote(derFile + ".b64") + " -out " + ShellQuote(derFile));
  EXPECT_EQ(r.exitCode, 0);
  return derFile;
}

std::vector<std::string> Skeleton(const std::vector<AsnLine>& lines, int maxDepth) {
  std::vector<std::string> out;
  for (const auto& l : lines) {
    if (l.depth <= maxDepth) out.push_back("d=" + std::to_string(l.depth) + " " + l.text);
  }
  return out;
}

}  // namespace testsupport
