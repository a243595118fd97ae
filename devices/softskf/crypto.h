// The token's cryptography over OpenSSL: SM2 keys and their GM/T 0016
// blobs, SM2 signatures and encryption, the Z value, PIN derivation and the
// sealing of secrets at rest.
#pragma once

#include <openssl/evp.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "devices/softskf/store.h"
#include "keys/abi/skf_types.h"
#include "platform/openssl/ossl_ptr.h"

namespace softskf {

using platform::PkeyPtr;

// Bytes wiped when they go.
class Secret {
 public:
  Secret() = default;
  explicit Secret(Bytes bytes) : bytes_(std::move(bytes)) {}
  Secret(Secret&& other) noexcept : bytes_(std::move(other.bytes_)) {}
  Secret& operator=(Secret&& other) noexcept;
  ~Secret();
  const Bytes& bytes() const { return bytes_; }
  bool empty() const { return bytes_.empty(); }

 private:
  Bytes bytes_;
};

bool RandomBytes(uint8_t* out, size_t length);
Bytes RandomBytes(size_t length);

// SM2 keys.  A private key rests as its 32-byte scalar, a public key as the
// 64 bytes x || y.
PkeyPtr GenerateSm2();
PkeyPtr Sm2FromPublic(const Bytes& xy);
PkeyPtr Sm2FromPrivate(const Bytes& d, const Bytes& xy);
Bytes Sm2PublicXY(EVP_PKEY* key);
Secret Sm2PrivateScalar(EVP_PKEY* key);
ECCPUBLICKEYBLOB PublicBlob(const Bytes& xy);
// x || y of a blob; nullopt unless BitLen is 256 and the fields hold 32-byte values.
std::optional<Bytes> BlobXY(const ECCPUBLICKEYBLOB& blob);

// RSA keys rest as DER (PKCS#1 inside PKCS#8).
PkeyPtr GenerateRsa(unsigned bits);
Secret RsaPrivateDer(EVP_PKEY* key);
PkeyPtr RsaFromPrivateDer(const Bytes& der);
std::optional<RSAPUBLICKEYBLOB> RsaPublicBlob(EVP_PKEY* key);

// SM2 signature of a digest e (taken as it is) into an ECCSIGNATUREBLOB.
bool Sm2SignDigest(EVP_PKEY* key, const uint8_t* e, size_t length, ECCSIGNATUREBLOB& out);
bool Sm2VerifyDigest(EVP_PKEY* key, const uint8_t* e, size_t length, const ECCSIGNATUREBLOB& sig);

// SM2 encryption (C1C3C2) into an ECCCIPHERBLOB of 164 + length bytes.
bool Sm2Encrypt(EVP_PKEY* key, const uint8_t* data, size_t length, ECCCIPHERBLOB* out);
// Decrypts a cipher blob whose cipher holds cipherLen bytes.
std::optional<Secret> Sm2Decrypt(EVP_PKEY* key, const ECCCIPHERBLOB* blob, size_t cipherLen);

// The DER SEQUENCE { INTEGER x, INTEGER y, OCTET STRING hash, OCTET STRING
// cipher } into a blob with room for that many cipher bytes (CipherLen set);
// false unless the hash has 32 bytes, x and y 32 at most and the cipher fits.
bool CipherBlobOfDer(const Bytes& der, size_t room, ECCCIPHERBLOB* out);
// A blob's x, y, hash and first cipherLen cipher bytes as minimal DER.
Bytes CipherDerOfBlob(const ECCCIPHERBLOB* blob, size_t cipherLen);

// Z = SM3(ENTL || ID || a || b || xG || yG || xA || yA) of GM/T 0003.
Bytes Sm2Z(const Bytes& xy, const uint8_t* id, size_t idLength);

// scrypt of a PIN with the token's fixed cost (32 MiB of memory and about
// 0.1 s a guess): 64 bytes, the first half a verifier, the second half the
// key that wraps the token key.  Empty when it cannot be computed.
Secret DerivePinKeys(std::string_view pin, const Bytes& salt);

// HMAC-SHA256 of a text; empty on failure.
Bytes Mac(const Bytes& key, const std::string& text);

// AES-256-GCM: nonce || ciphertext || tag, bound to a context text.
Bytes Seal(const Bytes& key, const Bytes& plain, const std::string& context);
std::optional<Secret> Unseal(const Bytes& key, const Bytes& sealed, const std::string& context);

}  // namespace softskf
