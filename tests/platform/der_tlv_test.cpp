// The DER walk: a certificate's subject public key taken by position, beside
// OpenSSL's decoding of the same certificates, in a form OpenSSL refuses but
// other writers produce, and in broken forms.
#include <gtest/gtest.h>

#include <openssl/x509.h>

#include <string>

#include "platform/openssl/der_tlv.h"
#include "sm2/verifier/sm2_verify.h"
#include "support/sm2_keys.h"

namespace {

using testsupport::Bytes;
using testsupport::Cat;
using testsupport::Tlv;

// The tag, length and value of the OID together. Callers wrap it in a SEQUENCE to get an
// AlgorithmIdentifier without parameters.
const Bytes kSm2SignOid = Tlv(0x06, {0x2A, 0x81, 0x1C, 0xCF, 0x55, 0x01, 0x83, 0x75});

// The reference value for the walk. X509_PUBKEY_get0_param hands out a pointer into x, so the
// bytes are copied before X509_free releases them.
Bytes KeyBitsByOpenssl(const Bytes& cert) {
  const unsigned char* p = cert.data();
  X509* x = d2i_X509(nullptr, &p, static_cast<long>(cert.size()));
  const unsigned char* key = nullptr;
  int len = 0;
  EXPECT_TRUE(x && X509_PUBKEY_get0_param(nullptr, &key, &len, nullptr, X509_get_X509_PUBKEY(x)) == 1);
  Bytes out(key, key + len);
  X509_free(x);
  return out;
}

// Copies the bits into a vector so that a result compares directly with KeyBitsByOpenssl; a
// refusal stays nullopt.
std::optional<Bytes> Walked(const Bytes& cert) {
  auto bits = platform::CertPublicKeyBits(cert);
  if (!bits) return std::nullopt;
  return Bytes(bits->begin(), bits->end());
}

// The version is never set, so it keeps its default, v1, which DER leaves out: the TBS then starts
// with the serial and every later field moves up by one. Signing comes last because the signature
// covers the fields set before it.
Bytes V1CertDer(EVP_PKEY* key) {
  X509* x = X509_new();
  ASN1_INTEGER_set(X509_get_serialNumber(x), 7);
  X509_gmtime_adj(X509_getm_notBefore(x), 0);
  X509_gmtime_adj(X509_getm_notAfter(x), 86400);
  X509_set_pubkey(x, key);
  EXPECT_GT(X509_sign(x, key, EVP_sm3()), 0);
  // The call with a null output only returns the length. The second call writes and advances its
  // pointer, so it gets the copy p.
  Bytes der(static_cast<size_t>(i2d_X509(x, nullptr)));
  unsigned char* p = der.data();
  i2d_X509(x, &p);
  X509_free(x);
  return der;
}

// The whole SubjectPublicKeyInfo, a SEQUENCE of algorithm and BIT STRING, ready to be spliced into
// TbsFields or cut apart.
Bytes SpkiDer(EVP_PKEY* key) {
  Bytes der(static_cast<size_t>(i2d_PUBKEY(key, nullptr)));
  unsigned char* p = der.data();
  i2d_PUBKEY(key, &p);
  return der;
}

// A certificate by hand around spki: the TBS fields given (the default ones
// when empty), then the signature algorithm and value.
Bytes HandCert(const Bytes& tbsFields, const Bytes& after = Cat({Tlv(0x30, kSm2SignOid), Tlv(0x03, {0x00, 0x01})})) {
  // The default signature value is a BIT STRING holding the one byte 01, not a signature over the
  // TBS. What passes with such a certificate does not rest on its signature.
  return Tlv(0x30, Cat({Tlv(0x30, tbsFields), after}));
}

// Fields in X.509 order: version [0], serial, signature algorithm, issuer, validity, subject, key.
// An empty serial or spki adds no bytes at all, which is how a test drops that field.
Bytes TbsFields(const Bytes& serial, const Bytes& spki) {
  const Bytes name = Tlv(0x30, Tlv(0x31, Tlv(0x30, Cat({Tlv(0x06, {0x55, 0x04, 0x03}), Tlv(0x0C, {'A'})}))));
  // Filler of a UTCTime's length, 13 characters, rather than real dates.
  const Bytes validity = Tlv(0x30, Cat({Tlv(0x17, Bytes(13, '0')), Tlv(0x17, Bytes(13, '9'))}));
  return Cat({Tlv(0xA0, Tlv(0x02, {0x02})), serial, Tlv(0x30, kSm2SignOid), name, validity, name, spki});
}

// With no version field the key sits one place earlier, so the walk has to notice whether the
// version is there. Bytes after the outer SEQUENCE are ignored, and the key must equal that of the
// certificate without them.
TEST(DerWalk, PublicKeyAsOpensslReadsIt) {
  testsupport::Sm2TestKey sm2;
  testsupport::PkeyPtr rsa = testsupport::NewRsaKey();
  const Bytes withTail = Cat({sm2.CertDer(), {0x00, 0x30, 0x00}});
  const struct {
    const char* what;
    Bytes cert;
  } cases[] = {
      {"SM2 v3", sm2.CertDer()},
      {"RSA", testsupport::SelfSignedCertDer(rsa.get())},
      {"v1, no version field", V1CertDer(sm2.Key())},
  };
  for (const auto& c : cases) EXPECT_EQ(Walked(c.cert), KeyBitsByOpenssl(c.cert)) << c.what;
  EXPECT_EQ(Walked(withTail), KeyBitsByOpenssl(sm2.CertDer())) << "bytes after the certificate";
}

// A serial with a padding byte: d2i_X509 refuses it, other readers take it;
// the key is read and a signature by it verifies.
TEST(DerWalk, CertificateThatOpensslRefuses) {
  testsupport::Sm2TestKey key;
  // 00 01 encodes 1 in two bytes. DER wants the shortest form, and the leading 00 is needed only
  // when the next byte has its top bit set.
  const Bytes cert = HandCert(TbsFields(Tlv(0x02, {0x00, 0x01}), SpkiDer(key.Key())));
  const unsigned char* p = cert.data();
  X509* x = d2i_X509(nullptr, &p, static_cast<long>(cert.size()));
  EXPECT_EQ(x, nullptr);
  X509_free(x);
  // OpenSSL cannot supply the expected value from cert, so it comes from another certificate of
  // the same key.
  EXPECT_EQ(Walked(cert), KeyBitsByOpenssl(key.CertDer()));
  const Bytes message = {'a', 'b', 'c'};
  const Bytes blob = key.SignBlob(message);
  EXPECT_EQ(SM2VerifyBlobWithCert(message.data(), 3, blob.data(), cert.data(), static_cast<DWORD>(cert.size())), 0);
}

TEST(DerWalk, BrokenCertificates) {
  testsupport::Sm2TestKey key;
  const Bytes spki = SpkiDer(key.Key());
  const Bytes serial = Tlv(0x02, {0x05});
  const Bytes fields = TbsFields(serial, spki);
  const Bytes good = HandCert(fields);
  // The unbroken certificate must pass first; otherwise the cases below could fail because of the
  // hand-made frame and not their own defect.
  ASSERT_TRUE(Walked(good));
  // Skips the outer tag and length, then takes the algorithm's two header bytes and the spki[3]
  // bytes of its content. This holds while both lengths are below 128 and so take one octet.
  const Bytes keyAlg(spki.begin() + 2, spki.begin() + 2 + 2 + spki[3]);  // the SPKI's AlgorithmIdentifier
  const Bytes keyBits(spki.begin() + 2 + keyAlg.size(), spki.end());
  Bytes wrongOuter = good;
  wrongOuter[0] = 0x31;
  Bytes indefinite = Cat({{0x30, 0x80}, Bytes(good.begin() + 2, good.end()), {0x00, 0x00}});
  const struct {
    const char* what;
    Bytes cert;
  } cases[] = {
      {"outer SET", wrongOuter},
      {"indefinite length", indefinite},
      {"TBS an OCTET STRING", Tlv(0x30, Cat({Tlv(0x04, fields), Tlv(0x30, kSm2SignOid), Tlv(0x03, {0x00})}))},
      {"no serial", HandCert(TbsFields({}, spki))},
      {"serial a SEQUENCE", HandCert(TbsFields(Tlv(0x30, {}), spki))},
      {"no subject public key info", HandCert(TbsFields(serial, {}))},
      {"key an OCTET STRING", HandCert(TbsFields(serial, Tlv(0x30, Cat({keyAlg, Tlv(0x04, Bytes(66, 4))}))))},
      {"key an empty BIT STRING", HandCert(TbsFields(serial, Tlv(0x30, Cat({keyAlg, Tlv(0x03, {})}))))},
      {"no key algorithm", HandCert(TbsFields(serial, Tlv(0x30, keyBits)))},
      {"no signature value", HandCert(fields, Tlv(0x30, kSm2SignOid))},
      {"no signature algorithm", HandCert(fields, Tlv(0x03, {0x00}))},
      {"empty", {}},
  };
  for (const auto& c : cases) EXPECT_FALSE(Walked(c.cert)) << c.what;
  // Stops one byte short of the whole. Prefixes that already contain the complete key are refused
  // too, since the outer length then reaches past the input.
  for (size_t n = 0; n < good.size(); ++n) {
    EXPECT_FALSE(Walked(Bytes(good.begin(), good.begin() + static_cast<long>(n)))) << "first " << n << " bytes";
  }
}

}  // namespace
