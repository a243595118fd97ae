/*
 * Runs the openssl and python3 command lines as an independent second implementation, against
 * which the tests hold the library's envelopes. SetUp leaves the recipient's certificate and key
 * as files in dir_, and the later calls name those files. Inputs and results pass through dir_
 * under fixed names, so a second call overwrites what the first one left.
 */
#include "support/gm_envelope_peer.h"

#include <sstream>

#include "support/asn1_parse.h"

namespace testsupport {

std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }
Bytes Bin(const std::string& s) { return Bytes(s.begin(), s.end()); }

void GMEnvelopePeer::SetUp() {
  CertSpec spec;
  spec.subject = {{"CN", "GM envelope recipient"}, {"O", "keysign tests"}};
  // The first octet has its top bit set, so DER puts a 00 before it; the printed value stays
  // 80112233, as RecipientInfoOutline expects.
  spec.serial = {0x80, 0x11, 0x22, 0x33};
  recipient_ = MakeCert(spec);
  WriteFile(dir_.File("recipient.pem"), recipient_.Pem());
  WriteFile(dir_.File("recipient.key"), recipient_.keyPem);
}

std::string GMEnvelopePeer::Openssl(const std::string& args, const std::string& input) {
  // The check does not stop the test: after a failed run the caller still gets whatever was
  // printed.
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
  // ECB takes no IV, so iv is ignored there and callers pass an empty one.
  if (mode != "ecb") args += " -iv " + ToHex(iv);
  return Bin(Openssl(args, Text(data)));
}

// Version, issuer and serial, the SM2 encryption identifier, the wrapped key.
std::vector<std::string> GMEnvelopePeer::RecipientInfoOutline() {
  // The last entry ends after the blank because the wrapped key differs with each encryption.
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
  // The output path goes last, after the inputs in their given order.
  command += " " + ShellQuote(dir_.File("peer.der"));
  auto r = testsupport::Run(command);
  EXPECT_EQ(r.exitCode, 0) << r.out;
  std::istringstream lines(r.out);
  printed.clear();
  for (std::string line; std::getline(lines, line);) printed.push_back(line);
  return Bin(ReadFile(dir_.File("peer.der")));
}

GMEnvelopePeer::PeerOpened GMEnvelopePeer::PeerOpenSigned(const std::string& messageB64) {
  const std::string derFile = DerFileOfBase64(messageB64, dir_.File("m.der"));
  const std::string der = ReadFile(derFile);
  const std::vector<AsnLine> lines = AsnParse(derFile);
  // These point into lines, which must stay unchanged while they are used.
  const AsnLine *wrapped = nullptr, *content = nullptr, *signature = nullptr, *cert = nullptr;
  bool inCerts = false;
  for (const AsnLine& l : lines) {
    // Each line at depth 3 decides anew: [0] opens the certificates and the next field at that
    // depth closes them. Without this, an OCTET STRING or [0] inside a certificate could pass for
    // one of the message's own.
    if (l.depth == 3) inCerts = l.text == "cont [ 0 ]";
    if (inCerts) {
      if (l.depth == 4 && !cert) cert = &l;
      continue;
    }
    // Outside the certificates, the first OCTET STRING at depth 5 is the wrapped key; a later one
    // is the signature.
    if (l.depth == 5 && l.text.rfind("OCTET STRING", 0) == 0) (wrapped ? signature : wrapped) = &l;
    if (l.depth == 4 && l.text == "cont [ 0 ]") content = &l;
  }
  PeerOpened opened;
  EXPECT_TRUE(wrapped && content && signature && cert);
  if (!wrapped || !content || !signature || !cert) return opened;
  opened.key = PeerUnwrap(Bin(ContentOf(der, *wrapped)));
  opened.plain = PeerSm4("ecb", opened.key, {}, Bin(ContentOf(der, *content)), true);
  // The signature is encrypted under the same key as the content, so it has to be opened before it
  // can be checked.
  WriteFile(dir_.File("sig.der"), Text(PeerSm4("ecb", opened.key, {}, Bin(ContentOf(der, *signature)), true)));
  WriteFile(dir_.File("carried.der"),
            der.substr(static_cast<size_t>(cert->offset), static_cast<size_t>(cert->headerLength + cert->length)));
  WriteFile(dir_.File("plain"), Text(opened.plain));
  Openssl("x509 -inform DER -in " + ShellQuote(dir_.File("carried.der")) + " -out " +
          ShellQuote(dir_.File("carried.pem")));
  const std::string verdict = Openssl("pkeyutl -verify -certin -inkey " + ShellQuote(dir_.File("carried.pem")) +
                                      " -rawin -digest sm3 -pkeyopt distid:1234567812345678 -in " +
                                      ShellQuote(dir_.File("plain")) + " -sigfile " + ShellQuote(dir_.File("sig.der")));
  opened.verified = verdict.find("Signature Verified Successfully") != std::string::npos;
  return opened;
}

}  // namespace testsupport
