// A demonstration certificate authority: an SM2 key and a self-signed
// certificate, issuing SM2-with-SM3 certificates for public keys of a token.
#pragma once

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <string>

#include "keys/abi/skf_types.h"
#include "platform/openssl/ossl_ptr.h"
#include "tools/keysign/cli.h"

namespace cli {

// The demo token's device and container, and the organisation of the demo
// certificates.
inline constexpr char kDemoDevice[] = "SoftSKF-Demo";
inline constexpr char kDemoContainer[] = "SM2Keys";
inline constexpr char kDemoOrganisation[] = "keysign demo";

class DemoCa {
 public:
  // A new CA key and certificate.
  bool Create(const std::string& commonName);
  // A certificate for a token's public key with one key usage bit
  // (KU_DIGITAL_SIGNATURE or KU_KEY_ENCIPHERMENT).
  platform::X509Ptr Issue(const ECCPUBLICKEYBLOB& pub, const std::string& commonName, unsigned keyUsage) const;

  X509* certificate() const { return cert_.get(); }
  EVP_PKEY* key() const { return key_.get(); }

 private:
  platform::PkeyPtr key_;
  platform::X509Ptr cert_;
};

// A self-signed RSA certificate (SHA-256) for signing with key.
platform::X509Ptr SelfSignedRsaSigner(EVP_PKEY* key, const std::string& commonName);

std::string ToPem(X509* cert);
std::string PrivateKeyPem(EVP_PKEY* key);

}  // namespace cli
