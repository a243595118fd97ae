// The stand-in's cryptography, over OpenSSL in a library context of its own
// (default and legacy providers: single DES needs the legacy one).
#pragma once

#include <optional>
#include <string>

#include "keys/abi/hs_api.h"

namespace hsstub {

using Bytes = std::string;

// "pbkdf2-sha256:<iterations>:<salt hex>:<hash hex>" for a new random salt.
std::optional<std::string> PinHashText(const std::string& pin);
bool PinMatches(const std::string& pin, const std::string& hashText);

// DES-CBC without padding; data must be whole 8-byte blocks.
std::optional<Bytes> DesCbc(const BYTE key[8], const BYTE iv[8], bool encrypt, const Bytes& data);

// RSA with PKCS #1 v1.5 padding.
std::optional<Bytes> RsaDecrypt(const std::string& keyPem, const std::string& pin, const Bytes& cipher);
std::optional<Bytes> RsaEncrypt(const HSRsaPublicKey& key, const Bytes& data);

// A PEM private key (plain or under a passphrase) re-encrypted under the PIN,
// with its public key record.  nullopt unless it is an RSA key of at most
// 2048 bits.
struct ImportedKey {
  std::string pem;
  HSRsaPublicKey publicKey;
};
std::optional<ImportedKey> ImportRsaKey(const std::string& pem, const std::string& pin);

// True when der is one whole DER certificate.
bool IsCertificate(const Bytes& der);

// Fills the 2560-byte information block from a DER certificate.
bool FillCertInfo(const Bytes& der, BYTE* info);

// n random bytes.
std::optional<Bytes> RandomBytes(int n);

}  // namespace hsstub
