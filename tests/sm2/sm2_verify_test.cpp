// The software SM2 verifier: the GM/T 0003 example, OpenSSL as signer and
// as oracle, the boundaries of r and s, and certificates that carry no
// usable SM2 key.
#include <gtest/gtest.h>

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/ec.h>
#include <openssl/err.h>
#include <openssl/rand.h>

#include <cstring>
#include <string>

#include "sm2/verifier/sm2_cert_key.h"
#include "sm2/verifier/sm2_curve.h"
#include "sm2/verifier/sm2_verifier.h"
#include "sm2/verifier/sm2_verify.h"
#include "support/process.h"
#include "support/sm2_keys.h"

namespace {

using testsupport::Bytes;
using testsupport::FromHex;
using testsupport::ShellQuote;

// The order n of the recommended curve. A valid r or s lies in 1 to n - 1, and n falls about 2^224
// short of 2^256, so a 32-byte field can hold values that are out of range; the boundary cases
// below rely on that.
const char kOrderHex[] = "FFFFFFFEFFFFFFFFFFFFFFFFFFFFFFFF7203DF6B21C6052B53BBF40939D54123";

// The signature example of GM/T 0003 part 5 on the recommended curve.
struct Example {
  Bytes d = FromHex("3945208F7B2144B13F36E38AC6D39F95889393692860B51A42FB81EF4DF7C5B8");
  Bytes x = FromHex("09F9DF311E5421A150DD7D161E4BC5C672179FAD1833FC076BB08FF356F35020");
  Bytes y = FromHex("CCEA490CE26775A52DC6EA718CC1AA600AED05FBF35E084A6632F6072DA9AD13");
  // The hash of user ID, curve parameters and public key that SM2 puts in front of the message.
  // PublishedExample compares it with what the verifier leaves in the request.
  Bytes z = FromHex("B2E14C5C79C6DF5B85F4FE7ED8DB7A262B9DA7E07CCB0EA9F4747B8CCDA8A4F3");
  Bytes r = FromHex("F5A03B0648D2C4630EEAC513E1BB81A15944DA3827D5B74143AC7EACEEE720B3");
  Bytes s = FromHex("B1B6AA29DF212FD8763182BC0D421CA1BB9038FD1F7F42D4840B69C485BBC1AA");
  Bytes message = {'m', 'e', 's', 's', 'a', 'g', 'e', ' ', 'd', 'i', 'g', 'e', 's', 't'};
};

// Lays r and s out as the 128-byte signature blob: two 64-byte fields, each value right-aligned in
// its own, so r fills bytes 32 to 63 and s bytes 96 to 127. Both must be at most 32 bytes long, or
// the copy runs past its field.
Bytes Blob(const Bytes& r, const Bytes& s) {
  Bytes blob(128, 0);
  std::copy(r.begin(), r.end(), blob.begin() + 32);
  std::copy(s.begin(), s.end(), blob.begin() + 96);
  return blob;
}

Bytes R(const Bytes& blob) { return Bytes(blob.begin() + 32, blob.begin() + 64); }
Bytes S(const Bytes& blob) { return Bytes(blob.begin() + 96, blob.end()); }

// Passes an empty message as a null pointer with length 0, a form the verifier has to accept. The
// result is 0 for a good signature and -1 for a refused one.
int Verify(const Bytes& message, const Bytes& blob, const Bytes& cert) {
  return SM2VerifyBlobWithCert(message.empty() ? nullptr : message.data(), static_cast<DWORD>(message.size()),
                               blob.data(), cert.data(), static_cast<DWORD>(cert.size()));
}

// The request borrows message and id by pointer, so both must outlive it; the callers keep the
// message in a local and pass the ID as a literal. x, y, r and s are copied, and each must hold at
// least 32 bytes.
Sm2VerifyRequest Request(const Bytes& message, const char* id, const Bytes& x, const Bytes& y, const Bytes& r,
                         const Bytes& s) {
  Sm2VerifyRequest req;
  // Clears z too, so a z found after Verify was written by the verifier.
  std::memset(&req, 0, sizeof req);
  req.message = message.data();
  req.messageLen = static_cast<UINT>(message.size());
  req.id = id;
  req.idLen = static_cast<int>(std::strlen(id));
  std::memcpy(req.x, x.data(), 32);
  std::memcpy(req.y, y.data(), 32);
  std::memcpy(req.r, r.data(), 32);
  std::memcpy(req.s, s.data(), 32);
  return req;
}

// a + b modulo 2^256 as 32 bytes; a - b (b <= a).
Bytes AddBytes(const Bytes& a, const Bytes& b, bool subtract = false) {
  BIGNUM* x = BN_bin2bn(a.data(), 32, nullptr);
  BIGNUM* y = BN_bin2bn(b.data(), 32, nullptr);
  subtract ? BN_sub(x, x, y) : BN_add(x, x, y);
  // Drops the carry of a sum that reaches 2^256. Without this the value would need 33 bytes and
  // BN_bn2binpad would fail on the 32-byte buffer.
  BN_mask_bits(x, 256);
  Bytes out(32);
  // BN_bn2binpad writes the magnitude without its sign, so a subtraction with b above a would
  // otherwise pass unnoticed.
  EXPECT_FALSE(BN_is_negative(x));
  EXPECT_EQ(BN_bn2binpad(x, out.data(), 32), 32);
  BN_free(x);
  BN_free(y);
  return out;
}

TEST(Sm2Verifier, PublishedExample) {
  Example ex;
  Sm2VerifyRequest req = Request(ex.message, "1234567812345678", ex.x, ex.y, ex.r, ex.s);
  Sm2Verifier verifier;
  EXPECT_TRUE(verifier.Verify(&req));
  EXPECT_EQ(Bytes(req.z, req.z + 32), ex.z);

  Bytes changed = ex.message;
  // One flipped bit turns the final 't' (0x74) into 'u' (0x75), which is enough to change the
  // digest.
  changed.back() ^= 1;
  Sm2VerifyRequest bad = Request(changed, "1234567812345678", ex.x, ex.y, ex.r, ex.s);
  EXPECT_FALSE(verifier.Verify(&bad));

  // The same through a certificate of the example's key.
  testsupport::Sm2TestKey key(ex.d);
  // The public point derived from d must be the published one. If it were not, the certificate
  // would carry another key and the checks after it would say nothing about the example.
  ASSERT_EQ(key.X(), ex.x);
  ASSERT_EQ(key.Y(), ex.y);
  EXPECT_EQ(Verify(ex.message, Blob(ex.r, ex.s), key.CertDer()), 0);
  EXPECT_EQ(Verify(changed, Blob(ex.r, ex.s), key.CertDer()), -1);
}

TEST(Sm2Verifier, UserIdOtherThanTheDefault) {
  testsupport::Sm2TestKey key;
  const Bytes message = testsupport::RandomBytes(40);
  const Bytes blob = testsupport::DerToBlobByOpenssl(key.SignDer(message, "ALICE123@YAHOO.COM"));
  Sm2Verifier verifier;
  Sm2VerifyRequest req = Request(message, "ALICE123@YAHOO.COM", key.X(), key.Y(), R(blob), S(blob));
  EXPECT_TRUE(verifier.Verify(&req));
  // The same signature under the default ID must fail, because the ID is hashed into z and so into
  // the digest. SM2VerifyBlobWithCert takes no ID and refuses this signature as well.
  req = Request(message, "1234567812345678", key.X(), key.Y(), R(blob), S(blob));
  EXPECT_FALSE(verifier.Verify(&req));
  EXPECT_EQ(Verify(message, blob, key.CertDer()), -1);
}

// OpenSSL's EVP_DigestVerify and SM2VerifyBlobWithCert on the same cases:
// good signatures, one flipped bit of message, r or s, foreign keys.
TEST(Sm2Verifier, AgreesWithOpenssl) {
  testsupport::Sm2TestKey keys[3];
  int valid = 0;
  for (int i = 0; i < 300; ++i) {
    const auto& key = keys[i % 3];
    const auto& other = keys[(i + 1) % 3];
    // Every seventh message is empty. The other lengths follow i * 13 % 300, for example 13 at i =
    // 1 and 12 at i = 24.
    Bytes message = testsupport::RandomBytes(static_cast<size_t>(i % 7 == 0 ? 0 : i * 13 % 300));
    Bytes blob = key.SignBlob(message);
    const Bytes* cert = &key.CertDer();
    const auto* oracle = &key;
    // kind picks what is spoiled, and 0 leaves the case intact. bit spreads the flipped position
    // over the 256 bits of a value: i = 2 gives bit 74, so blob[32 + 9] is changed with the mask
    // 0x04.
    const int kind = i % 5;
    const int bit = i * 37 % 256;
    switch (kind) {
      case 1:
        // An empty message has no bit to flip, so it first grows by a zero byte. At i = 21, bit is
        // 9 and the message becomes the single byte 0x02.
        if (message.empty()) message.push_back(0);
        message[static_cast<size_t>(bit) % message.size()] ^= static_cast<BYTE>(1 << (bit % 8));
        break;
      case 2:
        blob[32 + bit / 8] ^= static_cast<BYTE>(1 << (bit % 8));
        break;
      case 3:
        blob[96 + bit / 8] ^= static_cast<BYTE>(1 << (bit % 8));
        break;
      case 4:
        // Message and signature stay good, but both verifiers now get the key of another pair.
        cert = &other.CertDer();
        oracle = &other;
        break;
    }
    const bool ours = Verify(message, blob, *cert) == 0;
    const bool openssl = oracle->VerifyDer(message, testsupport::BlobToDerByOpenssl(blob));
    EXPECT_EQ(ours, openssl) << "case " << i;
    // Agreement alone would also hold if both sides refused everything, so the expected outcome is
    // checked as well.
    EXPECT_EQ(ours, kind == 0) << "case " << i;
    valid += ours;
  }
  // 300 cases over five kinds leave 60 untouched ones.
  EXPECT_EQ(valid, 60);
}

TEST(Sm2Verifier, SignaturesOfTheOpensslTool) {
  testsupport::Sm2TestKey key;
  testsupport::TempDir dir;
  testsupport::WriteFile(dir.File("key.pem"), key.PrivateKeyPem());
  for (size_t len : {0, 1, 64, 1000}) {
    const Bytes message = testsupport::RandomBytes(len);
    testsupport::WriteFile(dir.File("msg"), std::string(message.begin(), message.end()));
    // With -rawin the tool hashes the message itself, and distid must equal the ID that
    // SM2VerifyBlobWithCert assumes, or z would differ. The DER signature arrives on standard
    // output.
    auto r = testsupport::Run("openssl pkeyutl -sign -inkey " + ShellQuote(dir.File("key.pem")) +
                              " -rawin -digest sm3 -pkeyopt distid:1234567812345678 -in " + ShellQuote(dir.File("msg")));
    ASSERT_EQ(r.exitCode, 0);
    const Bytes blob = testsupport::DerToBlobByOpenssl(Bytes(r.out.begin(), r.out.end()));
    EXPECT_EQ(Verify(message, blob, key.CertDer()), 0) << len;
    Bytes flipped = blob;
    // Byte 127 is the last byte of s.
    flipped[127] ^= 0x01;
    EXPECT_EQ(Verify(message, flipped, key.CertDer()), -1) << len;
  }
}

TEST(Sm2Verifier, BoundariesOfRAndS) {
  testsupport::Sm2TestKey key;
  const Bytes message = {'a', 'b', 'c'};
  const Bytes good = key.SignBlob(message);
  const Bytes n = FromHex(kOrderHex);
  Bytes one(32, 0);
  one[31] = 1;
  const Bytes zero(32, 0), all(32, 0xFF), nMinus1 = AddBytes(n, one, true);
  // 0, n and 2^256 - 1 are out of range, while 1 and n - 1 are in range and merely wrong. With r +
  // s = n both values are in range, but t = (r + s) mod n is 0, which SM2 forbids. r + n wraps,
  // for nearly any r, to r - (2^256 - n): again below n, so a range check alone does not refuse
  // it.
  const struct {
    const char* what;
    Bytes r, s;
  } cases[] = {
      {"r = 0", zero, S(good)},          {"r = 1", one, S(good)},     {"r = n - 1", nMinus1, S(good)},
      {"r = n", n, S(good)},             {"r = 2^256 - 1", all, S(good)}, {"s = 0", R(good), zero},
      {"s = 1", R(good), one},           {"s = n - 1", R(good), nMinus1}, {"s = n", R(good), n},
      {"s = 2^256 - 1", R(good), all},   {"r + s = n", R(good), AddBytes(n, R(good), true)},
      {"r + n (mod 2^256)", AddBytes(R(good), n), S(good)},
  };
  for (const auto& c : cases) {
    const Bytes blob = Blob(c.r, c.s);
    EXPECT_EQ(Verify(message, blob, key.CertDer()), -1) << c.what;
    EXPECT_FALSE(key.VerifyDer(message, testsupport::BlobToDerByOpenssl(blob))) << c.what;
  }
  // The untouched signature still verifies, so the refusals above come from the replaced values
  // and not from the key or message.
  EXPECT_EQ(Verify(message, good, key.CertDer()), 0);
}

TEST(Sm2Verifier, BlobBytesOutsideTheValuesAreIgnored) {
  testsupport::Sm2TestKey key;
  const Bytes message = testsupport::RandomBytes(20);
  Bytes blob = key.SignBlob(message);
  const Bytes noise = testsupport::RandomBytes(64);
  // Fills bytes 0 to 31 and 64 to 95, the left halves of the two fields, with noise.
  std::copy(noise.begin(), noise.begin() + 32, blob.begin());
  std::copy(noise.begin() + 32, noise.end(), blob.begin() + 64);
  EXPECT_EQ(Verify(message, blob, key.CertDer()), 0);
}

TEST(Sm2Verifier, EmptyMessage) {
  testsupport::Sm2TestKey key;
  const Bytes empty;
  const Bytes blob = key.SignBlob(empty);
  const BYTE somewhere[1] = {0};
  const Bytes& cert = key.CertDer();
  const DWORD certLen = static_cast<DWORD>(cert.size());
  // With length 0 the message pointer does not matter, null or not. Null with a length above 0 is
  // refused, and so is one real zero byte, since the signature covers no bytes at all.
  EXPECT_EQ(SM2VerifyBlobWithCert(somewhere, 0, blob.data(), cert.data(), certLen), 0);
  EXPECT_EQ(SM2VerifyBlobWithCert(nullptr, 0, blob.data(), cert.data(), certLen), 0);
  EXPECT_EQ(SM2VerifyBlobWithCert(nullptr, 5, blob.data(), cert.data(), certLen), -1);
  EXPECT_EQ(SM2VerifyBlobWithCert(somewhere, 1, blob.data(), cert.data(), certLen), -1);
  EXPECT_EQ(SM2VerifyBlobWithCert(somewhere, 0, nullptr, cert.data(), certLen), -1);
}

// The DER of cert with the last byte of its public point changed.
Bytes OffCurve(const testsupport::Sm2TestKey& key) {
  Bytes cert = key.CertDer();
  const Bytes y = key.Y();
  // Finds the 32 bytes of y inside the DER and changes them in place. The lengths stay right, so
  // the certificate still parses and the key is still read.
  auto at = std::search(cert.begin(), cert.end(), y.begin(), y.end());
  EXPECT_NE(at, cert.end());
  at[31] ^= 0x01;
  return cert;
}

Bytes CompressedKeyCert() {
  testsupport::Sm2TestKey key;
  // Makes the key encode its point as a prefix byte and x alone, so the certificate holds no y to
  // read.
  EXPECT_EQ(EVP_PKEY_set_utf8_string_param(key.Key(), OSSL_PKEY_PARAM_EC_POINT_CONVERSION_FORMAT, "compressed"), 1);
  return testsupport::SelfSignedCertDer(key.Key());
}

TEST(Sm2Verifier, CertificatesWithoutAUsableKey) {
  testsupport::Sm2TestKey key;
  const Bytes message = {'a', 'b', 'c'};
  const Bytes blob = key.SignBlob(message);
  testsupport::PkeyPtr rsa = testsupport::NewRsaKey();
  Bytes truncated = key.CertDer();
  truncated.resize(truncated.size() / 2);
  const struct {
    const char* what;
    Bytes cert;
    bool keyRead;  // the bytes reach the curve arithmetic
  } cases[] = {
      {"RSA key", testsupport::SelfSignedCertDer(rsa.get()), true},
      {"point off the curve", OffCurve(key), true},
      {"compressed point", CompressedKeyCert(), false},
      {"truncated DER", truncated, false},
      {"not DER", testsupport::RandomBytes(300), false},
      {"empty", {}, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Verify(message, blob, c.cert), -1) << c.what;
    BYTE x[32], y[32];
    // ReadCertSm2PublicKey returns true for the RSA key and for the point off the curve, so true
    // does not mean a usable SM2 key. For those two rows the refusal has to come after the
    // reading.
    EXPECT_EQ(ReadCertSm2PublicKey(c.cert.data(), static_cast<DWORD>(c.cert.size()), x, y), c.keyRead) << c.what;
  }
  EXPECT_EQ(SM2VerifyBlobWithCert(message.data(), 3, blob.data(), nullptr, 100), -1);
}

TEST(Sm2Verifier, PublicKeysOffTheCurve) {
  Example ex;
  const Bytes p = FromHex("FFFFFFFEFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00000000FFFFFFFFFFFFFFFF");
  const Bytes zero(32, 0);
  // The signature and message are the published good ones, so the key is the sole reason to
  // refuse. (0, 0) fails the curve equation because b is not 0, and x = p lies outside the
  // coordinate range 0 to p - 1.
  const struct {
    const char* what;
    Bytes x, y;
  } cases[] = {
      {"(0, 0)", zero, zero},
      {"y changed", ex.x, AddBytes(ex.y, FromHex(std::string(62, '0') + "01"))},
      {"x = p", p, ex.y},
  };
  Sm2Verifier verifier;
  for (const auto& c : cases) {
    Sm2VerifyRequest req = Request(ex.message, "1234567812345678", c.x, c.y, ex.r, ex.s);
    EXPECT_FALSE(verifier.Verify(&req)) << c.what;
  }
}

}  // namespace

namespace {

// A point with Z != 1 equal to (x, y): (x, y) + G - G.
Sm2Point Jacobian(const Sm2Curve& curve, const BIGNUM* x, const BIGNUM* y, BN_CTX* ctx) {
  Sm2Point pt, minusG;
  EXPECT_TRUE(NewSm2Point(curve, pt) && SetSm2Point(curve, pt, x, y, ctx) && NewSm2Point(curve, minusG));
  const EC_GROUP* group = curve.group.get();
  EXPECT_EQ(EC_POINT_copy(minusG.point.get(), curve.g.point.get()), 1);
  EXPECT_EQ(EC_POINT_invert(group, minusG.point.get(), ctx), 1);
  // When the point is G itself this step is a doubling, which EC_POINT_add handles; adding -G then
  // leads back to G.
  EXPECT_EQ(EC_POINT_add(group, pt.point.get(), pt.point.get(), curve.g.point.get(), ctx), 1);
  EXPECT_EQ(EC_POINT_add(group, pt.point.get(), pt.point.get(), minusG.point.get(), ctx), 1);
  return pt;
}

// x below n, and x from n up to p (where x mod n is x - n): each matches its
// own residue and no neighbour, on coordinates that need their Z.
TEST(Sm2Curve, XModNOnJacobianCoordinates) {
  const Sm2Curve* curve = Sm2Curve::Recommended();
  ASSERT_TRUE(curve);
  platform::BnCtxPtr ctx(BN_CTX_new());
  const BIGNUM* p = curve->p.get();
  const BIGNUM* n = curve->n.get();
  // The first x = n + k on the curve: y^2 = x^3 + ax + b has a root.
  platform::BnPtr x(BN_dup(n)), y(BN_new()), rhs(BN_new()), t(BN_new());
  for (int k = 0; k < 200; ++k) {
    ASSERT_EQ(BN_add_word(x.get(), 1), 1);
    // Evaluates the right side as (x^2 + a) * x + b, modulo p.
    BN_mod_sqr(rhs.get(), x.get(), p, ctx.get());
    BN_mod_add(rhs.get(), rhs.get(), curve->a.get(), p, ctx.get());
    BN_mod_mul(rhs.get(), rhs.get(), x.get(), p, ctx.get());
    BN_mod_add(rhs.get(), rhs.get(), curve->b.get(), p, ctx.get());
    // About half of the candidates have a root. For the others BN_mod_sqrt fails and queues an
    // error, which is cleared so that it does not linger for later code.
    if (BN_mod_sqrt(y.get(), rhs.get(), p, ctx.get())) break;
    ERR_clear_error();
  }
  ASSERT_LT(BN_cmp(x.get(), p), 0);
  const struct {
    const char* what;
    const BIGNUM* x;
    const BIGNUM* y;
    platform::BnPtr residue;
  } cases[] = {
      {"x = n + k", x.get(), y.get(), platform::BnPtr(BN_new())},
      {"G", curve->g.x.get(), curve->g.y.get(), platform::BnPtr(BN_dup(curve->g.x.get()))},
  };
  // Fills the first row's residue, left empty above. As x lies between n and p, x mod n is one
  // subtraction: x = n + 1 gives 1.
  ASSERT_EQ(BN_sub(cases[0].residue.get(), x.get(), n), 1);
  for (const auto& c : cases) {
    Sm2Point pt = Jacobian(*curve, c.x, c.y, ctx.get());
    EXPECT_TRUE(Sm2PointXIsModN(*curve, pt, c.residue.get(), ctx.get())) << c.what;
    platform::BnPtr next(BN_dup(c.residue.get())), before(BN_dup(c.residue.get()));
    BN_add_word(next.get(), 1);
    // Subtracts modulo n, so a residue of 0 would wrap to n - 1 instead of turning negative.
    BN_mod_sub(before.get(), before.get(), BN_value_one(), n, ctx.get());
    EXPECT_FALSE(Sm2PointXIsModN(*curve, pt, next.get(), ctx.get())) << c.what;
    EXPECT_FALSE(Sm2PointXIsModN(*curve, pt, before.get(), ctx.get())) << c.what;
    EXPECT_FALSE(Sm2PointXIsModN(*curve, pt, n, ctx.get())) << c.what << ": n is no residue";
  }
}

}  // namespace
