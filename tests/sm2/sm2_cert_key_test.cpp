// The verifier's key of a certificate, read by walking the DER: the bytes
// OpenSSL finds, a certificate OpenSSL refuses, and subject public key
// infos that hold no usable key.
#include <gtest/gtest.h>

#include <openssl/x509.h>

#include <algorithm>

#include "sm2/verifier/sm2_cert_key.h"
#include "sm2/verifier/sm2_verify.h"
#include "sm2/gm/gm_asn1.h"
#include "support/der_build.h"
#include "support/hand_cert.h"
#include "support/sm2_keys.h"

namespace {

using testsupport::Bytes;
using testsupport::BytesOf;
using testsupport::Cat;
using testsupport::Seq;
using testsupport::Tlv;

// The subject public key bytes as OpenSSL decodes them.
Bytes KeyBitsByOpenssl(const Bytes& cert) {
  const unsigned char* p = cert.data();
  platform::X509Ptr x(d2i_X509(nullptr, &p, static_cast<long>(cert.size())));
  const unsigned char* key = nullptr;
  int len = 0;
  EXPECT_TRUE(x && X509_PUBKEY_get0_param(nullptr, &key, &len, nullptr, X509_get_X509_PUBKEY(x.get())) == 1);
  return key ? Bytes(key, key + len) : Bytes{};
}

std::optional<Bytes> KeyRead(const Bytes& cert) {
  BYTE x[32], y[32];
  if (!ReadCertSm2PublicKey(cert.data(), static_cast<DWORD>(cert.size()), x, y)) return std::nullopt;
  Bytes out{0x04};
  out.insert(out.end(), x, x + 32);
  out.insert(out.end(), y, y + 32);
  return out;
}

Bytes V1CertDer(EVP_PKEY* key) {
  platform::X509Ptr x(X509_new());
  ASN1_INTEGER_set(X509_get_serialNumber(x.get()), 7);
  X509_gmtime_adj(X509_getm_notBefore(x.get()), 0);
  X509_gmtime_adj(X509_getm_notAfter(x.get()), 86400);
  X509_set_pubkey(x.get(), key);
  EXPECT_GT(X509_sign(x.get(), key, EVP_sm3()), 0);
  return gm::EncodeDer(x.get(), i2d_X509);
}

Bytes SpkiDer(EVP_PKEY* key) { return gm::EncodeDer(key, i2d_PUBKEY); }

// A certificate by hand: serial content and subject public key info as given.
Bytes HandCert(const testsupport::Sm2TestKey& key, const Bytes& serialContent, const Bytes& spki) {
  return testsupport::HandBuiltCert(key, serialContent, testsupport::NameDer({{"2.5.4.3", Tlv(0x0C, BytesOf("A"))}}),
                                    spki);
}

TEST(Sm2CertKey, TheBytesOpensslFinds) {
  testsupport::Sm2TestKey key;
  const Bytes withTail = Cat({key.CertDer(), {0x00, 0x30, 0x00}});
  const struct {
    const char* what;
    Bytes cert;
  } cases[] = {
      {"v3", key.CertDer()},
      {"v1, no version field", V1CertDer(key.Key())},
      {"bytes after the certificate", withTail},
  };
  for (const auto& c : cases) EXPECT_EQ(KeyRead(c.cert), KeyBitsByOpenssl(key.CertDer())) << c.what;
}

// A key BIT STRING whose unused bits are set: they read as zero, as OpenSSL
// and the certificate contexts read them.
TEST(Sm2CertKey, UnusedBitsReadAsZero) {
  testsupport::Sm2TestKey key;
  Bytes cert = key.CertDer();
  const Bytes keyStart = {0x03, 0x42, 0x00, 0x04};
  const auto at = std::search(cert.begin(), cert.end(), keyStart.begin(), keyStart.end());
  ASSERT_NE(at, cert.end());
  at[2] = 0x04;         // four unused bits ...
  at[2 + 65] |= 0x0F;  // ... all of them set in the last byte
  const Bytes bits = KeyBitsByOpenssl(cert);
  ASSERT_EQ(bits.size(), 65u);
  EXPECT_EQ(bits.back() & 0x0F, 0);
  EXPECT_EQ(KeyRead(cert), bits);
}

// A serial with a padding byte: d2i_X509 refuses it, other readers take it;
// a signature by its key verifies.
TEST(Sm2CertKey, CertificateThatOpensslRefuses) {
  testsupport::Sm2TestKey key;
  const Bytes cert = HandCert(key, {0x00, 0x01}, SpkiDer(key.Key()));
  const unsigned char* p = cert.data();
  platform::X509Ptr x(d2i_X509(nullptr, &p, static_cast<long>(cert.size())));
  EXPECT_FALSE(x);
  EXPECT_EQ(KeyRead(cert), KeyBitsByOpenssl(key.CertDer()));
  const Bytes message = {'a', 'b', 'c'};
  const Bytes blob = key.SignBlob(message);
  EXPECT_EQ(SM2VerifyBlobWithCert(message.data(), 3, blob.data(), cert.data(), static_cast<DWORD>(cert.size())), 0);
  Bytes changed = message;
  changed[0] ^= 1;
  EXPECT_EQ(SM2VerifyBlobWithCert(changed.data(), 3, blob.data(), cert.data(), static_cast<DWORD>(cert.size())), -1);
}

TEST(Sm2CertKey, KeyInfosWithoutAKey) {
  testsupport::Sm2TestKey key;
  const Bytes spki = SpkiDer(key.Key());
  const Bytes keyAlg(spki.begin() + 2, spki.begin() + 2 + 2 + spki[3]);  // the AlgorithmIdentifier
  const Bytes point(spki.end() - 65, spki.end());
  const auto bitString = [](const Bytes& bytes) { return Tlv(0x03, Cat({{0x00}, bytes})); };
  ASSERT_TRUE(KeyRead(HandCert(key, {0x01}, Seq({keyAlg, bitString(point)}))));
  const struct {
    const char* what;
    Bytes spki;
  } cases[] = {
      {"key an OCTET STRING", Seq({keyAlg, Tlv(0x04, Cat({{0x00}, point}))})},
      {"key of 64 bytes", Seq({keyAlg, bitString(Bytes(point.begin(), point.end() - 1))})},
      {"empty BIT STRING", Seq({keyAlg, Tlv(0x03, {})})},
      {"no algorithm", Seq({bitString(point)})},
      {"a field after the key", Seq({keyAlg, bitString(point), Tlv(0x05, {})})},
      {"empty", Seq({})},
  };
  for (const auto& c : cases) EXPECT_FALSE(KeyRead(HandCert(key, {0x01}, c.spki))) << c.what;
  const Bytes good = HandCert(key, {0x01}, spki);
  for (size_t n = 0; n < good.size(); ++n) {
    EXPECT_FALSE(KeyRead(Bytes(good.begin(), good.begin() + static_cast<long>(n)))) << "first " << n << " bytes";
  }
}

}  // namespace
