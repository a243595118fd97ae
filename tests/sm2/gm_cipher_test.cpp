// EncodeGMSM2Cipher and DecodeGMSM2Cipher: the coordinates in every INTEGER
// form, the forms that are refused, and OpenSSL's own SM2 ciphertexts both
// ways (`openssl pkeyutl -decrypt` opens what the encoder writes).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>

#include "keys/abi/skf_types.h"
#include "sm2/gm/gm_cipher.h"
#include "support/der_build.h"
#include "support/process.h"
#include "support/sm2_keys.h"
#include "support/softskf.h"

namespace {

using testsupport::Bytes;
using testsupport::Cat;
using testsupport::FromHex;
using testsupport::Tlv;

constexpr size_t kBlobSize = 256;

// A zero-filled blob: the values right-aligned in their 64-byte fields, the
// hash, CipherLen and the cipher bytes.
Bytes Blob(const Bytes& x, const Bytes& y, const Bytes& hash, const Bytes& cipher) {
  Bytes blob(kBlobSize, 0);
  std::copy(x.begin(), x.end(), blob.begin() + 32);
  std::copy(y.begin(), y.end(), blob.begin() + 96);
  std::copy(hash.begin(), hash.end(), blob.begin() + 128);
  const ULONG n = static_cast<ULONG>(cipher.size());
  std::memcpy(blob.data() + 160, &n, sizeof n);
  std::copy(cipher.begin(), cipher.end(), blob.begin() + 164);
  return blob;
}

// A 32-byte value that begins with the given bytes; the rest is random.
Bytes Value(const Bytes& first) {
  Bytes v = testsupport::RandomBytes(32);
  std::copy(first.begin(), first.end(), v.begin());
  return v;
}

// A GM_SM2Cipher by hand, with the INTEGER content octets as given.
Bytes CipherDer(const Bytes& x, const Bytes& y, const Bytes& hash, const Bytes& cipher) {
  return Tlv(0x30, Cat({Tlv(0x02, x), Tlv(0x02, y), Tlv(0x04, hash), Tlv(0x04, cipher)}));
}

Bytes Encode(const Bytes& blob) {
  std::vector<BYTE> der;
  EXPECT_EQ(EncodeGMSM2Cipher(blob.data(), der), 0);
  return der;
}

int Decode(const Bytes& der, Bytes& blob) {
  blob.assign(kBlobSize, 0xEE);
  return DecodeGMSM2Cipher(der.data(), static_cast<int>(der.size()), blob.data());
}

Bytes PeerDer(const Bytes& blob) { return testsupport::CipherDer(reinterpret_cast<const ECCCIPHERBLOB*>(blob.data())); }

Bytes Tail(const Bytes& v, size_t n) { return Bytes(v.end() - static_cast<long>(n), v.end()); }

Bytes Prefixed(std::initializer_list<uint8_t> front, const Bytes& v) {
  Bytes out(front);
  out.insert(out.end(), v.begin(), v.end());
  return out;
}

const Bytes kHash = testsupport::RandomBytes(32);
const Bytes kKey = testsupport::RandomBytes(16);

TEST(GMSM2Cipher, EncodesMinimalIntegersAsOpensslAndDecodesBack) {
  const struct {
    const char* what;
    Bytes first;         // the value's first bytes
    size_t contentSize;  // INTEGER content octets
  } cases[] = {
      {"00 then below 80", {0x00, 0x7F}, 31},
      {"00 then 80 or more", {0x00, 0x80}, 32},
      {"7F", {0x7F}, 32},
      {"80", {0x80}, 33},
      {"FE", {0xFE}, 33},
      {"FF then below 80", {0xFF, 0x7F}, 33},
      {"FF then 80 or more", {0xFF, 0x85}, 33},
  };
  for (const auto& c : cases) {
    for (bool asX : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (asX ? " as x" : " as y"));
      const Bytes v = Value(c.first);
      const Bytes other = Value({0x12});
      const Bytes blob = Blob(asX ? v : other, asX ? other : v, kHash, kKey);
      const Bytes der = Encode(blob);
      EXPECT_EQ(der, PeerDer(blob));
      // x is the first INTEGER; y follows it.
      const size_t at = asX ? 2 : 2 + 2 + der[3];
      ASSERT_LT(at + 2, der.size());
      EXPECT_EQ(der[at], 0x02);
      EXPECT_EQ(der[at + 1], c.contentSize);
      const Bytes content(der.begin() + static_cast<long>(at + 2),
                          der.begin() + static_cast<long>(at + 2 + c.contentSize));
      EXPECT_EQ(content, c.contentSize == 33 ? Prefixed({0x00}, v) : Tail(v, c.contentSize));
      Bytes back;
      ASSERT_EQ(Decode(der, back), 0);
      EXPECT_EQ(back, blob);
    }
  }
  // Zero coordinates are the INTEGER 0.
  const Bytes zero = Blob(Bytes(32, 0), Bytes(32, 0), kHash, kKey);
  EXPECT_EQ(Encode(zero), PeerDer(zero));
  Bytes back;
  ASSERT_EQ(Decode(Encode(zero), back), 0);
  EXPECT_EQ(back, zero);
}

// Other writers: 32 bytes taken as two's complement (negative INTEGERs, one
// sign byte dropped), zero or sign padding, short forms.
TEST(GMSM2Cipher, DecodesEveryIntegerForm) {
  const Bytes v80 = Value({0x80});
  const Bytes vFF8 = Value({0xFF, 0x85});
  const Bytes vFF7 = Value({0xFF, 0x7F});
  const Bytes v007 = Value({0x00, 0x7F});
  const Bytes v0000 = Value({0x00, 0x00, 0x42});
  const struct {
    const char* what;
    Bytes content;
    Bytes value;
  } cases[] = {
      {"negative, 32 octets", v80, v80},
      {"negative with its 0xFF dropped", Tail(vFF8, 31), vFF8},
      {"negative FF then below 80", vFF7, vFF7},
      {"negative padded with 0xFF", Prefixed({0xFF}, vFF8), vFF8},
      {"33 octets, 00 then 80", Prefixed({0x00}, v80), v80},
      {"33 octets, 00 then 00 7F (padded)", Prefixed({0x00}, v007), v007},
      {"32 octets, 00 then 7F (padded)", v007, v007},
      {"31 octets", Tail(v007, 31), v007},
      {"30 octets", Tail(v0000, 30), v0000},
      {"one octet", {0x05}, FromHex("0000000000000000000000000000000000000000000000000000000000000005")},
  };
  const Bytes y = Value({0x33});
  for (const auto& c : cases) {
    for (bool asX : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (asX ? " as x" : " as y"));
      const Bytes yContent = Tail(y, 32);
      Bytes blob;
      ASSERT_EQ(
          Decode(asX ? CipherDer(c.content, yContent, kHash, kKey) : CipherDer(yContent, c.content, kHash, kKey), blob),
          0);
      EXPECT_EQ(blob, asX ? Blob(c.value, y, kHash, kKey) : Blob(y, c.value, kHash, kKey));
    }
  }
}

TEST(GMSM2Cipher, CutsLongHashAndCipherToTheBlob) {
  const Bytes x = Value({0x01}), y = Value({0x02});
  const Bytes hash33 = testsupport::RandomBytes(33), cipher32 = testsupport::RandomBytes(32);
  Bytes blob;
  ASSERT_EQ(Decode(CipherDer(x, y, hash33, cipher32), blob), 0);
  EXPECT_EQ(blob,
            Blob(x, y, Bytes(hash33.begin(), hash33.begin() + 32), Bytes(cipher32.begin(), cipher32.begin() + 16)));
}

TEST(GMSM2Cipher, RefusesWhatIsNoCipher) {
  const Bytes x = Value({0x01}), y = Value({0x02});
  const Bytes good = CipherDer(x, y, kHash, kKey);
  ASSERT_EQ(
      [&] {
        Bytes b;
        return Decode(good, b);
      }(),
      0);
  Bytes indefinite = good;
  indefinite[1] = 0x80;
  indefinite.insert(indefinite.end(), {0x00, 0x00});
  Bytes longLength = good;
  longLength.insert(longLength.begin() + 1, 0x81);
  const struct {
    const char* what;
    Bytes der;
  } cases[] = {
      {"34 octets", CipherDer(Prefixed({0x00, 0x00}, x), y, kHash, kKey)},
      {"65 octets", CipherDer(Prefixed({0x00}, Cat({x, x})), y, kHash, kKey)},
      {"33 significant octets", CipherDer(x, Prefixed({0x01}, y), kHash, kKey)},
      {"negative below -2^255", CipherDer(Prefixed({0xFF}, Value({0x7F})), y, kHash, kKey)},
      {"empty INTEGER", CipherDer({}, y, kHash, kKey)},
      {"hash of 31 bytes", CipherDer(x, y, Bytes(kHash.begin(), kHash.begin() + 31), kKey)},
      {"cipher of 15 bytes", CipherDer(x, y, kHash, Bytes(kKey.begin(), kKey.begin() + 15))},
      {"empty cipher", CipherDer(x, y, kHash, {})},
      {"no cipher", Tlv(0x30, Cat({Tlv(0x02, x), Tlv(0x02, y), Tlv(0x04, kHash)}))},
      {"hash as INTEGER", Tlv(0x30, Cat({Tlv(0x02, x), Tlv(0x02, y), Tlv(0x02, kHash), Tlv(0x04, kKey)}))},
      {"x as OCTET STRING", Tlv(0x30, Cat({Tlv(0x04, x), Tlv(0x02, y), Tlv(0x04, kHash), Tlv(0x04, kKey)}))},
      {"x as constructed INTEGER",
       Tlv(0x30, Cat({Tlv(0x22, Tlv(0x04, x)), Tlv(0x02, y), Tlv(0x04, kHash), Tlv(0x04, kKey)}))},
      {"trailing byte", Cat({good, {0x00}})},
      {"twice", Cat({good, good})},
      {"indefinite length", indefinite},
      {"length in long form", longLength},
      {"truncated", Bytes(good.begin(), good.end() - 1)},
      {"not DER", {0x01, 0x02, 0x03}},
  };
  for (const auto& c : cases) {
    Bytes blob;
    EXPECT_EQ(Decode(c.der, blob), -1) << c.what;
    EXPECT_EQ(blob, Bytes(kBlobSize, 0xEE)) << c.what << ": blob written on failure";
  }
  BYTE blob[kBlobSize];
  EXPECT_EQ(DecodeGMSM2Cipher(nullptr, 10, blob), -1);
  EXPECT_EQ(DecodeGMSM2Cipher(good.data(), 0, blob), -1);
}

TEST(GMSM2Cipher, EncodesCipherLengthsUpToTheBuffer) {
  const Bytes x = Value({0x01}), y = Value({0x02});
  for (size_t n : {size_t{0}, size_t{16}, size_t{92}}) {
    const Bytes blob = Blob(x, y, kHash, testsupport::RandomBytes(n));
    EXPECT_EQ(Encode(blob), PeerDer(blob)) << n;
  }
  Bytes blob = Blob(x, y, kHash, kKey);
  for (ULONG n : {93u, 0xFFFFFFFFu}) {
    std::memcpy(blob.data() + 160, &n, sizeof n);
    std::vector<BYTE> der = {0x42};
    EXPECT_EQ(EncodeGMSM2Cipher(blob.data(), der), -1) << n;
    EXPECT_EQ(der, std::vector<BYTE>{0x42}) << n;
  }
}

// OpenSSL's GM/T 0009 ciphertexts are minimal DER: the blob that a peer
// converter makes of one encodes back to the same bytes, and decodes from
// them; `openssl pkeyutl -decrypt` opens the encoder's output.  Encryptions
// run until every leading-byte shape of the coordinates has come up.
TEST(GMSM2Cipher, OpensslCiphertextsBothWays) {
  testsupport::Sm2TestKey key;
  const auto shape = [](const uint8_t* v) -> std::string {
    if (v[0] == 0x00) return v[1] < 0x80 ? "00 then below 80" : "00 then 80 or more";
    if (v[0] == 0xFF) return v[1] < 0x80 ? "FF then below 80" : "FF then 80 or more";
    return v[0] < 0x80 ? "below 80" : "80 to FE";
  };
  std::map<std::string, Bytes> found;  // shape -> one ciphertext
  for (int i = 0; i < 30000 && found.size() < 6; ++i) {
    const Bytes der = key.EncryptDer(kKey);
    const Bytes blob = testsupport::CipherBlob(der);
    ASSERT_EQ(Encode(blob), der) << i;
    Bytes back;
    ASSERT_EQ(Decode(der, back), 0) << i;
    ASSERT_EQ(back, blob) << i;
    found.emplace(shape(blob.data() + 32), der);
    found.emplace(shape(blob.data() + 96), der);
  }
  ASSERT_EQ(found.size(), 6u);
  testsupport::TempDir dir;
  testsupport::WriteFile(dir.File("key.pem"), key.PrivateKeyPem());
  for (const auto& [what, der] : found) {
    const Bytes ours = Encode(testsupport::CipherBlob(der));
    testsupport::WriteFile(dir.File("c.der"), std::string(ours.begin(), ours.end()));
    auto r = testsupport::Run("openssl pkeyutl -decrypt -inkey " + testsupport::ShellQuote(dir.File("key.pem")) +
                              " -in " + testsupport::ShellQuote(dir.File("c.der")));
    EXPECT_EQ(r.exitCode, 0) << what;
    EXPECT_EQ(r.out, std::string(kKey.begin(), kKey.end())) << what;
  }
}

}  // namespace
