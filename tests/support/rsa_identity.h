// An RSA certificate with its key, in memory for the platform layer and as
// PEM files for the openssl peer.
#pragma once

#include <string>

#include "platform/openssl/ossl_ptr.h"
#include "support/cert_maker.h"
#include "support/process.h"

namespace testsupport {

struct RsaIdentity {
  // A self-signed RSA-2048 certificate with that CN (UTF-8) and serial;
  // withKeyId: with a subject key identifier (the SHA-1 of the CN).
  explicit RsaIdentity(const std::string& cn = "Signer", std::vector<uint8_t> serial = {0x2A, 0x01},
                       bool withKeyId = false);

  MadeCert made;
  platform::PkeyPtr key;
  platform::X509Ptr cert;
  TempDir dir;
  std::string certPem;  // paths
  std::string keyPem;
};

std::string OpensslOk(const std::string& commandLine, const std::string& input = "");

}  // namespace testsupport
