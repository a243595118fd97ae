#include "support/cert_peer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <sstream>

#include "support/process.h"

namespace testsupport {

std::string PeerX509(const std::string& derFile, const std::string& options) {
  auto r = Run("openssl x509 -inform DER -in " + ShellQuote(derFile) + " -noout " + options);
  EXPECT_EQ(r.exitCode, 0) << options;
  if (!r.out.empty() && r.out.back() == '\n' && r.out.find('\n') == r.out.size() - 1) r.out.pop_back();
  return r.out;
}

std::string PeerSerialHex(const std::vector<uint8_t>& der) {
  const auto r = Run("openssl x509 -inform DER -noout -serial", std::string(der.begin(), der.end()));
  EXPECT_EQ(r.exitCode, 0);
  std::string serial;
  for (char c : r.out.substr(r.out.find('=') + 1)) {
    if (std::isxdigit(static_cast<unsigned char>(c))) serial += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (serial.size() % 2 == 1) serial = "0" + serial;
  return !serial.empty() && serial[0] >= '8' ? "00" + serial : serial;
}

// dn_rev reverses the attributes of an RDN too, so the first attribute of
// each RDN is the last one the tool shows.
std::string PeerDnText(const std::string& derFile, const char* which, bool issuer) {
  std::string text = PeerX509(derFile, std::string("-") + which + " -nameopt sep_comma_plus,dn_rev,sname,utf8");
  text = text.substr(text.find('=') + 1);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  static const struct {
    const char* peer;
    const char* ours;
  } kPrefixes[] = {{"ST=", "S="}, {"emailAddress=", "E="}, {"serialNumber=", ""}};
  std::string out;
  std::stringstream parts(text);
  std::string rdn;
  while (std::getline(parts, rdn, ',')) {
    rdn = rdn.substr(rdn.rfind('+') + 1);
    for (const auto& p : kPrefixes) {
      if (rdn.rfind(p.peer, 0) == 0) rdn = p.ours + rdn.substr(std::strlen(p.peer));
    }
    if (issuer && rdn.rfind("DC=", 0) == 0) rdn = rdn.substr(3);
    out += (out.empty() ? "" : ",") + rdn;
  }
  return out;
}

std::string PeerLocalTime(const std::string& derFile, const char* which, const std::string& dateFormat) {
  const std::string bound = PeerX509(derFile, std::string("-") + which);
  const std::string when = bound.substr(bound.find('=') + 1);
  auto d = Run("TZ=Asia/Shanghai date -d " + ShellQuote(when) + " " + ShellQuote(dateFormat));
  EXPECT_EQ(d.exitCode, 0) << when;
  return d.out.substr(0, d.out.size() - 1);
}

}  // namespace testsupport
