// SM2 keys and certificates made with OpenSSL for tests, with OpenSSL's own
// SM2 signing and verification (user ID "1234567812345678").
#pragma once

#include "support/bytes.h"

#include <openssl/evp.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/openssl/ossl_ptr.h"

namespace testsupport {

using platform::PkeyPtr;

inline constexpr char kSm2DefaultId[] = "1234567812345678";

class Sm2TestKey {
 public:
  // A fresh SM2 key with a self-signed certificate.
  Sm2TestKey();
  // The key of a given 32-byte private scalar, with a certificate.
  explicit Sm2TestKey(const Bytes& privateScalar);

  const Bytes& CertDer() const { return certDer_; }
  Bytes X() const;  // 32 bytes
  Bytes Y() const;
  EVP_PKEY* Key() const { return key_.get(); }

  // DER signature of SM3(Z || message), as OpenSSL makes it.
  Bytes SignDer(const Bytes& message, const std::string& id = kSm2DefaultId) const;
  // The same signature as a 128-byte key blob (r and s right-aligned in
  // 64-byte fields).
  Bytes SignBlob(const Bytes& message) const;
  // OpenSSL's verdict on a DER signature.
  bool VerifyDer(const Bytes& message, const Bytes& der) const;
  // OpenSSL's SM2 encryption of plain to the key: the GM/T 0009 DER
  // ciphertext (x, y, hash, cipher).
  Bytes EncryptDer(const Bytes& plain) const;
  // The private key as PEM text, for the openssl tool.
  std::string PrivateKeyPem() const;

 private:
  PkeyPtr key_;
  Bytes certDer_;
};

// A self-signed certificate over any key (SM3 or SHA-256 as the signature
// digest, as the key's type allows).
Bytes SelfSignedCertDer(EVP_PKEY* key);

// A fresh RSA key.
PkeyPtr NewRsaKey(int bits = 2048);

// 128-byte blob <-> DER through OpenSSL's ECDSA_SIG (the same SEQUENCE of two
// INTEGERs), for checking the system's own codec.
Bytes BlobToDerByOpenssl(const Bytes& blob);
Bytes DerToBlobByOpenssl(const Bytes& der);

Bytes RandomBytes(size_t n);

// Runs of blanks as one blank (for matching `openssl asn1parse` lines).
std::string SqueezeSpaces(const std::string& text);


}  // namespace testsupport
