#include "support/gm_envelope_peer.h"

#include <sstream>

namespace testsupport {

std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }
Bytes Bin(const std::string& s) { return Bytes(s.begin(), s.end()); }

void GMEnvelopePeer::SetUp() {
  CertSpec spec;
  spec.subject = {{"CN", "GM envelope recipient"}, {"O", "keysign tests"}};
  spec.serial = {0x80, 0x11, 0x22, 0x33};
  recipient_ = MakeCert(spec);
  WriteFile(dir_.File("recipient.pem"), recipient_.Pem());
  WriteFile(dir_.File("recipient.key"), recipient_.keyPem);
}

std::string GMEnvelopePeer::Openssl(const std::string& args, const std::string& input) {
  auto r = testsupport::Run("openssl " + args, input);
  EXPECT_EQ(r.exitCode, 0) << args;
  return r.out;
}

Bytes GMEnvelopePeer::PeerWrap(const Bytes& key) {
  return Bin(Openssl("pkeyutl -encrypt -certin -inkey " + ShellQuote(dir_.File("recipient.pem")), Text(key)));
}

Bytes GMEnvelopePeer::PeerUnwrap(const Bytes& der) {
  WriteFile(dir_.File("wrapped.der"), Text(der));
  return Bin(Openssl("pkeyutl -decrypt -inkey " + ShellQuote(dir_.File("recipient.key")) + " -in " +
                     ShellQuote(dir_.File("wrapped.der"))));
}

Bytes GMEnvelopePeer::PeerSm4(const std::string& mode, const Bytes& key, const Bytes& iv, const Bytes& data,
                              bool decrypt) {
  std::string args = "enc -sm4-" + mode + (decrypt ? " -d" : "") + " -nosalt -K " + ToHex(key);
  if (mode != "ecb") args += " -iv " + ToHex(iv);
  return Bin(Openssl(args, Text(data)));
}

// Version, issuer and serial, the SM2 encryption identifier, the wrapped key.
std::vector<std::string> GMEnvelopePeer::RecipientInfoOutline() {
  return {"d=4 SEQUENCE",
          "d=5 INTEGER :01",
          "d=5 SEQUENCE",
          "d=6 SEQUENCE",
          "d=6 INTEGER :80112233",
          "d=5 SEQUENCE",
          "d=6 OBJECT :1.2.156.10197.1.301.3",
          "d=5 OCTET STRING "};
}

Bytes GMEnvelopePeer::PeerMessage(const std::string& mode, const std::vector<Bytes>& inputs,
                                  std::vector<std::string>& printed) {
  std::string command =
      "python3 " + ShellQuote(std::string(KEYSIGN_SOURCE_DIR) + "/tests/sm2/gm_envelope_peer.py") + " " + mode;
  for (size_t i = 0; i < inputs.size(); ++i) {
    const std::string name = dir_.File("peer-input-" + std::to_string(i));
    WriteFile(name, Text(inputs[i]));
    command += " " + ShellQuote(name);
  }
  command += " " + ShellQuote(dir_.File("peer.der"));
  auto r = testsupport::Run(command);
  EXPECT_EQ(r.exitCode, 0) << r.out;
  std::istringstream lines(r.out);
  printed.clear();
  for (std::string line; std::getline(lines, line);) printed.push_back(line);
  return Bin(ReadFile(dir_.File("peer.der")));
}

}  // namespace testsupport
