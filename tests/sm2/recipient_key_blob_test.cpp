// RecipientKeyBlob: the key of an SM2 or EC certificate as OpenSSL reads it,
// right-aligned in the blob; every other key refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "frame/error_codes.h"
#include "sm2/envelope/recipient_key_blob.h"
#include "support/bytes.h"
#include "support/cert_maker.h"
#include "support/process.h"

namespace {

using testsupport::Bytes;
using testsupport::ShellQuote;

// A certificate made by `openssl req` with a new key of the given options.
Bytes OpensslCert(const testsupport::TempDir& dir, const std::string& newKey) {
  auto r = testsupport::Run("openssl req -x509 -newkey " + newKey + " -nodes -keyout " + ShellQuote(dir.File("k.pem")) +
                            " -subj /CN=recipient -days 2 -outform DER 2>/dev/null");
  EXPECT_EQ(r.exitCode, 0) << newKey;
  return Bytes(r.out.begin(), r.out.end());
}

// x and y of a certificate's key as OpenSSL gives them: the last 64 bytes of
// its SubjectPublicKeyInfo.
Bytes PeerXY(const testsupport::TempDir& dir, const Bytes& cert) {
  testsupport::WriteFile(dir.File("c.der"), std::string(cert.begin(), cert.end()));
  auto r = testsupport::Run("openssl x509 -inform DER -in " + ShellQuote(dir.File("c.der")) +
                            " -pubkey -noout | openssl pkey -pubin -outform DER");
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_GE(r.out.size(), 64u);
  return Bytes(r.out.end() - 64, r.out.end());
}

// The certificate with the point's form byte changed (it follows the BIT
// STRING header 03 42 00 of a 65-byte key).
Bytes WithPointForm(Bytes cert, uint8_t form) {
  const Bytes header = {0x03, 0x42, 0x00, 0x04};
  auto at = std::search(cert.begin(), cert.end(), header.begin(), header.end());
  EXPECT_NE(at, cert.end());
  if (at != cert.end()) at[3] = form;
  return cert;
}

TEST(RecipientKeyBlob, TakesSm2AndEcPointsAndRefusesEveryOtherKey) {
  testsupport::TempDir dir;
  const Bytes sm2 = testsupport::MakeCert({}).der;
  const Bytes p256 = OpensslCert(dir, "ec -pkeyopt ec_paramgen_curve:prime256v1");
  testsupport::CertSpec rsaSpec;
  rsaSpec.key = testsupport::KeyKind::Rsa2048;
  const struct {
    const char* what;
    std::string certB64;
    bool taken;
    Bytes cert;  // whose key the blob holds
  } cases[] = {
      {"SM2", testsupport::Base64Of(sm2), true, sm2},
      {"EC P-256", testsupport::Base64Of(p256), true, p256},
      {"RSA", testsupport::MakeCert(rsaSpec).Base64(), false, {}},
      {"Ed25519", testsupport::Base64Of(OpensslCert(dir, "ed25519")), false, {}},
      {"a compressed point's form", testsupport::Base64Of(WithPointForm(sm2, 0x02)), false, {}},
      {"a hybrid point's form", testsupport::Base64Of(WithPointForm(sm2, 0x06)), false, {}},
      {"not a certificate", "QUJDRA==", false, {}},
      {"no text", "", false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ECCPUBLICKEYBLOB blob;
    std::fill_n(reinterpret_cast<uint8_t*>(&blob), sizeof blob, 0xEE);
    const int code = RecipientKeyBlob(c.certB64.c_str(), blob);
    if (!c.taken) {
      EXPECT_EQ(code, err::kFromBase64);
      continue;
    }
    ASSERT_EQ(code, 0);
    EXPECT_EQ(blob.BitLen, 256u);
    const Bytes xy = PeerXY(dir, c.cert);
    EXPECT_EQ(Bytes(blob.XCoordinate, blob.XCoordinate + 32), Bytes(32, 0));
    EXPECT_EQ(Bytes(blob.XCoordinate + 32, blob.XCoordinate + 64), Bytes(xy.begin(), xy.begin() + 32));
    EXPECT_EQ(Bytes(blob.YCoordinate, blob.YCoordinate + 32), Bytes(32, 0));
    EXPECT_EQ(Bytes(blob.YCoordinate + 32, blob.YCoordinate + 64), Bytes(xy.begin() + 32, xy.end()));
  }
}

}  // namespace
