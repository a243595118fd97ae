// OpenSSL and Python as the peers of the GM/T 0010 envelope tests: a
// recipient certificate with its key, `openssl pkeyutl` wrapping, `openssl
// enc` SM4, and the hand-made envelopes of tests/sm2/gm_envelope_peer.py.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/bytes.h"
#include "support/cert_maker.h"
#include "support/process.h"

namespace testsupport {

std::string Text(const Bytes& b);
Bytes Bin(const std::string& s);

class GMEnvelopePeer : public ::testing::Test {
 protected:
  // The recipient's certificate (serial 80 11 22 33) and key in dir_.
  void SetUp() override;

  // `openssl ARGS` with input on stdin; a failing run is a test failure.
  std::string Openssl(const std::string& args, const std::string& input = "");

  // `openssl pkeyutl -encrypt` of bytes for the recipient: GM/T 0009 DER.
  Bytes PeerWrap(const Bytes& key);
  // `openssl pkeyutl -decrypt` with the recipient's key.
  Bytes PeerUnwrap(const Bytes& der);

  // `openssl enc` with SM4 in a mode ("ecb" or "cbc"), PKCS #7 padding.
  Bytes PeerSm4(const std::string& mode, const Bytes& key, const Bytes& iv, const Bytes& data, bool decrypt);

  // What OpenSSL alone makes of a signed-and-enveloped message for the
  // recipient: the key from the recipient info with `openssl pkeyutl
  // -decrypt`, content and signature with `openssl enc -d` (SM4 ECB), and
  // the signature checked over the content with `openssl pkeyutl -verify`
  // (SM3, default user ID) and the carried certificate.
  struct PeerOpened {
    Bytes key, plain;
    bool verified = false;
  };
  PeerOpened PeerOpenSigned(const std::string& messageB64);

  // What `openssl asn1parse` shows of a recipient info for the recipient,
  // as testsupport::Skeleton gives it down to depth 6, hex dumps cut off.
  static std::vector<std::string> RecipientInfoOutline();

  // Runs gm_envelope_peer.py with its mode and input files (written from
  // the bytes given), the message to dir_/peer.der; gives the message and
  // the lines that the script printed.
  Bytes PeerMessage(const std::string& mode, const std::vector<Bytes>& inputs, std::vector<std::string>& printed);

  TempDir dir_;
  MadeCert recipient_;
};

}  // namespace testsupport
