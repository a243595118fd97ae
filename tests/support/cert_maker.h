// Certificates made at test time with OpenSSL, described precisely
// down to the string type of each name attribute and the serial's bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

enum class KeyKind { Sm2, Rsa2048, Rsa4096 };
enum class StringKind { Utf8, Bmp, Printable, Ia5 };

struct NameAttr {
  std::string field;  // short name ("CN") or dotted OID
  std::string value;  // UTF-8
  StringKind kind = StringKind::Utf8;
  bool joinPrevious = false;  // same RDN as the attribute before it
};

struct CertExtension {
  std::string oid;
  std::vector<uint8_t> value;  // DER of the extension's value
  bool critical = false;
};

struct CertSpec {
  KeyKind key = KeyKind::Sm2;  // SM2 keys are signed with SM2-with-SM3, RSA with SHA-256
  std::vector<NameAttr> subject;  // in encoded order
  std::vector<NameAttr> issuer;   // empty: the subject (self-signed)
  std::vector<uint8_t> serial = {0x01};  // magnitude, most significant byte first
  long version = 2;                      // field value: 2 is v3
  std::string notBefore = "20230507160000Z";  // UTCTime (13 chars) or GeneralizedTime text
  std::string notAfter = "20330507160000Z";
  std::vector<CertExtension> extensions;
};

struct MadeCert {
  std::vector<uint8_t> der;
  std::string keyPem;  // PKCS #8 private key, PEM

  std::string Base64() const;  // one line, no breaks
  std::string Pem() const;
};

// Makes a certificate; with a signer, the issuer is the signer's subject and
// the signer's key signs.  keyPem: the key pair to certify (PKCS #8 PEM);
// "": a new one of the kind that CertSpec::key names.
MadeCert MakeCert(const CertSpec& spec, const MadeCert* signer = nullptr, const std::string& keyPem = "");

// DER values of common extensions.
std::vector<uint8_t> KeyUsageValue(uint8_t firstByte);  // BIT STRING of one byte
std::vector<uint8_t> Utf8StringValue(const std::string& text);

std::string Base64Of(const std::vector<uint8_t>& bytes);

}  // namespace testsupport
