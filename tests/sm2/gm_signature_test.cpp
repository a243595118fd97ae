// EncodeGMSM2Signature and DecodeGMSM2Signature against OpenSSL's own
// signature codec and verifier.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "sm2/gm/gm_signature.h"
#include "support/process.h"
#include "support/sm2_keys.h"

namespace {

using testsupport::Bytes;

Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// R and S must be 32 bytes each. They sit right-aligned in two 64-byte halves, R at bytes 32 to 63
// and S at 96 to 127, with zeros in front. A shorter value would land left-aligned and mean
// another number, and a longer S would run past the end.
Bytes Blob(const Bytes& r, const Bytes& s) {
  Bytes blob(128, 0);
  std::copy(r.begin(), r.end(), blob.begin() + 32);
  std::copy(s.begin(), s.end(), blob.begin() + 96);
  return blob;
}

// EXPECT, not ASSERT, because the helper returns a value and ASSERT needs a void function.
Bytes Encode(const Bytes& blob) {
  std::vector<BYTE> der;
  EXPECT_EQ(EncodeGMSM2Signature(blob.data(), der), 0);
  return der;
}

int Decode(const Bytes& der, Bytes& blob) {
  // The 0xEE fill shows what the decoder wrote: a success must overwrite all 128 bytes, zero
  // padding included, and a refusal must leave them alone.
  blob.assign(128, 0xEE);
  return DecodeGMSM2Signature(der.data(), static_cast<int>(der.size()), blob.data());
}

// 32-byte values of the shapes that matter for INTEGER encoding.
std::vector<Bytes> ShapedValues() {
  std::vector<Bytes> values;
  // Six first bytes times four second bytes give 24 values, at index 4 * first + second. Together
  // the two bytes decide whether zeros are dropped or a zero is put in front.
  for (BYTE first : {0x00, 0x01, 0x7F, 0x80, 0xFE, 0xFF}) {
    for (BYTE second : {0x00, 0x7F, 0x80, 0xFF}) {
      Bytes v = testsupport::RandomBytes(32);
      v[0] = first;
      v[1] = second;
      values.push_back(v);
    }
  }
  values.push_back(Bytes(32, 0));
  Bytes one(32, 0);
  one[31] = 1;
  values.push_back(one);
  return values;
}

TEST(GMSM2Signature, EncodesAsOpensslDoesAndDecodesBack) {
  const std::vector<Bytes> values = ShapedValues();
  for (const Bytes& r : values) {
    // S is 00 FF... (index 3) or 80 7F... (index 13). The first swaps its own zero for the sign
    // zero and takes 32 octets; the second needs an extra zero and takes 33.
    for (const Bytes& s : {values[3], values[13]}) {
      const Bytes blob = Blob(r, s);
      const Bytes der = Encode(blob);
      EXPECT_EQ(der, testsupport::BlobToDerByOpenssl(blob));
      Bytes back;
      ASSERT_EQ(Decode(der, back), 0);
      EXPECT_EQ(back, blob);
    }
  }
}

TEST(GMSM2Signature, AsnParseShowsPositiveMinimalIntegers) {
  testsupport::TempDir dir;
  // The top bit of 0x80 is set, so R needs a zero in front and takes 33 octets, while S shrinks to
  // the single octet 0x42.
  Bytes high(32, 0x80), low(32, 0x00);
  low[31] = 0x42;
  testsupport::WriteFile(dir.File("sig.der"), [&] {
    Bytes der = Encode(Blob(high, low));
    return std::string(der.begin(), der.end());
  }());
  auto parsed = testsupport::Run("openssl asn1parse -inform DER -in " + testsupport::ShellQuote(dir.File("sig.der")));
  ASSERT_EQ(parsed.exitCode, 0);
  const std::string text = testsupport::SqueezeSpaces(parsed.out);
  EXPECT_NE(text.find("l= 33 prim: INTEGER :8080808080"), std::string::npos) << parsed.out;
  EXPECT_NE(text.find("l= 1 prim: INTEGER :42"), std::string::npos) << parsed.out;
  // asn1parse prints a minus sign after the colon for a negative INTEGER, which is what R would
  // become without its leading zero.
  EXPECT_EQ(parsed.out.find(":-"), std::string::npos) << parsed.out;
  EXPECT_EQ(parsed.out.find("BAD"), std::string::npos) << parsed.out;
}

TEST(GMSM2Signature, KeySignaturesVerifyWithOpensslOnceEncoded) {
  testsupport::Sm2TestKey key;
  for (int i = 0; i < 48; ++i) {
    // Lengths run from 0 to 329 in steps of 7, so the empty message is covered. Fresh signatures
    // vary the top bits of R and S.
    const Bytes message = testsupport::RandomBytes(static_cast<size_t>(i * 7));
    const Bytes der = Encode(key.SignBlob(message));
    EXPECT_TRUE(key.VerifyDer(message, der)) << i;
  }
}

// The forms other writers use, older ones of this system included (R and S
// as the 32 bytes taken as two's-complement content octets).
TEST(GMSM2Signature, DecodesLenientForms) {
  const Bytes v80 = testsupport::FromHex("80112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF");
  const Bytes vFF = testsupport::FromHex("FF912233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF");
  const Bytes v00 = testsupport::FromHex("00112233445566778899AABBCCDDEEFF00112233445566778899AABBCCDDEEFF");
  auto tlv = [](BYTE tag, const Bytes& content) {
    // The length is one short-form octet, so content must stay below 128. The longest body here is
    // two INTEGERs of 34 octets, 72 with their headers.
    Bytes out(2 + content.size(), tag);
    out[1] = static_cast<BYTE>(content.size());
    std::copy(content.begin(), content.end(), out.begin() + 2);
    return out;
  };
  auto seq = [&](const Bytes& r, const Bytes& s) {
    Bytes body = tlv(0x02, r);
    const Bytes second = tlv(0x02, s);
    body.insert(body.end(), second.begin(), second.end());
    return tlv(0x30, body);
  };
  auto tail = [](const Bytes& v, size_t n) { return Bytes(v.end() - static_cast<long>(n), v.end()); };
  Bytes v80padded = {0x00};
  v80padded.insert(v80padded.end(), v80.begin(), v80.end());
  // An INTEGER shorter than 32 octets is extended by its sign: 31 octets from 0x91 come back with
  // 0xFF in front, 31 octets from 0x11 with 0x00. Longer ones lose their surplus leading octets.
  const struct {
    const char* what;
    Bytes der;
    Bytes r, s;
  } cases[] = {
      {"negative 32 octets", seq(v80, v80), v80, v80},
      {"negative with the 0xFF dropped", seq(tail(vFF, 31), tail(v00, 31)), vFF, v00},
      {"33 octets with a zero in front", seq(v80padded, v80), v80, v80},
      {"31 octets", seq(tail(v00, 31), tail(v00, 31)), v00, v00},
      // The seed's form: 0x00 and the 32 bytes whatever the first of them.
      {"33 octets, zero then below 0x80", seq(Bytes(1, 0x00) + v00, Bytes(1, 0x00) + vFF), v00, vFF},
      {"34 octets, two zeros", seq(Bytes(2, 0x00) + v80, Bytes(2, 0x00) + v00), v80, v00},
      {"33 octets, 0xFF then negative", seq(Bytes(1, 0xFF) + vFF, Bytes(1, 0xFF) + v80), vFF, v80},
  };
  for (const auto& c : cases) {
    Bytes blob;
    ASSERT_EQ(Decode(c.der, blob), 0) << c.what;
    EXPECT_EQ(blob, Blob(c.r, c.s)) << c.what;
  }
}

TEST(GMSM2Signature, RefusesWhatIsNoSignature) {
  // The lengths agree with the content, 0x27 being 36 octets for R and 3 for S, so the size of R
  // is the sole ground for refusal.
  Bytes big = {0x30, 0x27, 0x02, 0x22, 0x01};
  big.resize(2 + 2 + 34, 0x11);
  big.insert(big.end(), {0x02, 0x01, 0x01});
  // The 0xFF cannot be dropped here, since 0x7F after it has its top bit clear and the number
  // would turn positive. It therefore needs 33 octets and fits no 32-byte field.
  Bytes tooNegative = {0x30, 0x26, 0x02, 0x21, 0xFF, 0x7F};
  tooNegative.resize(2 + 2 + 33, 0x11);
  tooNegative.insert(tooNegative.end(), {0x02, 0x01, 0x01});
  const struct {
    const char* what;
    Bytes der;
  } cases[] = {
      {"33 significant octets", big},
      {"negative below -2^255", tooNegative},
      {"one INTEGER only", {0x30, 0x03, 0x02, 0x01, 0x01}},
      {"not DER", {0x01, 0x02, 0x03}},
      {"truncated", {0x30, 0x06, 0x02, 0x01, 0x01}},
      {"bytes after it", {0x30, 0x06, 0x02, 0x01, 0x01, 0x02, 0x01, 0x01, 'J', 'U', 'N', 'K'}},
      {"indefinite length", {0x30, 0x80, 0x02, 0x01, 0x01, 0x02, 0x01, 0x01, 0x00, 0x00}},
      {"a third INTEGER", {0x30, 0x09, 0x02, 0x01, 0x01, 0x02, 0x01, 0x01, 0x02, 0x01, 0x01}},
      {"an empty INTEGER", {0x30, 0x05, 0x02, 0x00, 0x02, 0x01, 0x01}},
      {"S as OCTET STRING", {0x30, 0x06, 0x02, 0x01, 0x01, 0x04, 0x01, 0x01}},
  };
  for (const auto& c : cases) {
    Bytes blob;
    EXPECT_EQ(Decode(c.der, blob), -1) << c.what;
    EXPECT_EQ(blob, Bytes(128, 0xEE)) << c.what << ": blob written on failure";
  }
  BYTE blob[128];
  // The length of 10 is plausible, so the null pointer itself has to be noticed before a read.
  EXPECT_EQ(DecodeGMSM2Signature(nullptr, 10, blob), -1);
}

}  // namespace
