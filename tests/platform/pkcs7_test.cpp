/*
 * Exercises PKCS#7 signed and enveloped messages in both directions against the openssl command
 * line. Messages built here are written to a temporary folder and verified, decrypted or printed
 * by openssl; messages made by openssl are read back and checked here. Two RSA identities shared
 * by the suite serve as signers and recipients, one of them named by its subject key identifier.
 * Further tests compare the predicted sizes with the built ones, and make sure that altered,
 * extended or wrongly addressed messages are refused.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/openssl/der_helpers.h"
#include "platform/openssl/pkcs7_enveloped.h"
#include "platform/openssl/pkcs7_signed.h"
#include "support/rsa_identity.h"

namespace {

using platform::Bytes;
using testsupport::OpensslOk;
using testsupport::ReadFile;
using testsupport::ShellQuote;
using testsupport::WriteFile;

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Runs the whole opening of an envelope: the callback supplies a buffer of the requested bound,
// and the buffer is cut to the real size afterwards. A message that does not open and one that
// opens without a size both give nullopt.
std::optional<Bytes> Open(const Bytes& message, const platform::RecipientKeyFinder& finder) {
  Bytes out;
  auto opened = platform::OpenEnvelopedData(message, finder, [&](size_t bound) {
    // The span points into out, so out must not be resized again until OpenEnvelopedData has
    // returned.
    out.resize(bound);
    return std::span<uint8_t>(out);
  });
  if (!opened || !opened->size) return std::nullopt;
  out.resize(*opened->size);
  return out;
}
std::string ToString(const Bytes& b) { return std::string(b.begin(), b.end()); }

// The identities are made once and shared by all tests of the suite, so no test may change them.
// The temporary folder is a member and therefore new for each test.
class Pkcs7 : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    id_ = new testsupport::RsaIdentity("Pkcs7 Peer");
    keyId_ = new testsupport::RsaIdentity("Pkcs7 Key Id", {0x33}, true);
    // Borrowed from id_, which keeps ownership; the pointer is valid until TearDownTestSuite.
    certs_[0] = id_->cert.get();
  }
  static void TearDownTestSuite() {
    delete id_;
    delete keyId_;
  }
  // A view of the static array, so it stays valid after the return and can be kept in a
  // SignRequest.
  static std::span<X509* const> Certs() { return {&certs_[0], 1}; }
  // Signs the file "content" with openssl cms -sign and the options.
  Bytes PeerSigned(const testsupport::RsaIdentity& signer, const std::string& options) {
    // The caller must have written "content" first. With -binary openssl does not convert line
    // ends, so the signature covers exactly the bytes that the test later passes in.
    return ToBytes(OpensslOk("openssl cms -sign -binary -nosmimecap -outform DER " + options + " -signer " +
                             ShellQuote(signer.certPem) + " -inkey " + ShellQuote(signer.keyPem) + " -in " +
                             ShellQuote(dir_.File("content"))));
  }
  static testsupport::RsaIdentity* id_;
  static testsupport::RsaIdentity* keyId_;  // has a subject key identifier
  static X509* certs_[1];
  testsupport::TempDir dir_;
};
testsupport::RsaIdentity* Pkcs7::id_ = nullptr;
testsupport::RsaIdentity* Pkcs7::keyId_ = nullptr;
X509* Pkcs7::certs_[1] = {};

// A finder that knows the key of one identity.
platform::RecipientKeyFinder FinderOf(const testsupport::RsaIdentity& id) {
  // The identity is captured by reference and its key is lent, not handed over, so it has to
  // outlive the finder. Null means that none of the recipients is known.
  return [&id](const platform::RecipientMatch& isRecipient) -> EVP_PKEY* {
    return isRecipient(id.cert.get()) ? id.key.get() : nullptr;
  };
}

// The message with the last occurrence of `from` replaced by `to`.
Bytes Replaced(Bytes message, const Bytes& from, const Bytes& to) {
  // Overwrites in place, so `to` must be as long as `from`; the DER lengths around it then stay
  // right. An empty result means that `from` was not found.
  auto at = std::find_end(message.begin(), message.end(), from.begin(), from.end());
  if (at == message.end()) return {};
  std::copy(to.begin(), to.end(), at);
  return message;
}

TEST_F(Pkcs7, SignedDataVerifiesWithOpensslAndHere) {
  // The length is given because a plain literal would end at the NUL: 14 characters, the NUL and
  // 12 more make 27.
  const std::string content = std::string("content with a\0NUL and more", 27);
  for (bool detached : {true, false}) {
    for (auto hash : {platform::HashKind::Sha1, platform::HashKind::Md5}) {
      // The request may refer to the temporary from ToBytes, which lives until the end of this
      // statement and so through the whole call.
      auto der = platform::BuildSignedData({id_->key.get(), id_->cert.get(), Certs(), hash, ToBytes(content), detached});
      ASSERT_TRUE(der);
      WriteFile(dir_.File("sig.der"), ToString(*der));
      WriteFile(dir_.File("content"), content);
      // -noverify leaves out the check of the signer's certificate chain; the signature over the
      // content is still checked.
      std::string cmd = "openssl cms -verify -noverify -binary -inform DER -in " + ShellQuote(dir_.File("sig.der"));
      if (detached) cmd += " -content " + ShellQuote(dir_.File("content"));
      // openssl prints the verified content, so the comparison also shows that the NUL and all
      // that follows it came through.
      EXPECT_EQ(OpensslOk(cmd + " 2>/dev/null"), content);
      // One certificate, no attributes.
      std::string dump = OpensslOk("openssl cms -cmsout -print -inform DER -in " + ShellQuote(dir_.File("sig.der")));
      EXPECT_NE(dump.find("signedAttrs:\n          <ABSENT>"), std::string::npos);
      // The first and the last occurrence coincide, so a second certificate would make this fail.
      EXPECT_EQ(dump.find("d.certificate"), dump.rfind("d.certificate"));

      const Bytes bytes = ToBytes(content);
      const std::span<const uint8_t> data(bytes);
      // A null pointer says that the content is inside the message; for a detached signature it
      // has to be supplied.
      auto verified = platform::VerifySignedData(*der, 0, detached ? &data : nullptr);
      ASSERT_TRUE(verified);
      EXPECT_EQ(verified->signerCert, id_->made.der);
      EXPECT_EQ(ToString(verified->content), detached ? "" : content);
      // Signers are counted from 0 and the message has one, so index 1 must fail.
      EXPECT_FALSE(platform::VerifySignedData(*der, 1, detached ? &data : nullptr));
    }
  }
}

TEST_F(Pkcs7, Md2SignatureCarriesMd2AndVerifiesHere) {
  const Bytes content = ToBytes("md2 content");
  auto der = platform::BuildSignedData({id_->key.get(), id_->cert.get(), Certs(), platform::HashKind::Md2, content, false});
  ASSERT_TRUE(der);
  WriteFile(dir_.File("sig.der"), ToString(*der));
  // openssl only prints the structure here, to show the digest's name in it; the signature itself
  // is checked by VerifySignedData below.
  EXPECT_NE(OpensslOk("openssl asn1parse -inform DER -in " + ShellQuote(dir_.File("sig.der"))).find(":md2"),
            std::string::npos);
  auto verified = platform::VerifySignedData(*der, 0, nullptr);
  ASSERT_TRUE(verified);
  EXPECT_EQ(verified->content, content);
}

TEST_F(Pkcs7, OpensslSignaturesVerifyHereAndTamperingFails) {
  const std::string content = "signed by the peer";
  WriteFile(dir_.File("content"), content);
  const std::string base = "openssl cms -sign -binary -noattr -nosmimecap -md sha1 -outform DER -signer " +
                           ShellQuote(id_->certPem) + " -inkey " + ShellQuote(id_->keyPem) + " -in " +
                           ShellQuote(dir_.File("content"));
  // The cms command signs detached unless told otherwise, hence -nodetach here and no option on
  // the next line.
  const Bytes attached = ToBytes(OpensslOk(base + " -nodetach"));
  const Bytes detached = ToBytes(OpensslOk(base));
  // Without -noattr the signature covers the signed attributes, which hold the content's digest,
  // and not the content directly. The verifier has to handle both ways.
  const Bytes withAttrs = ToBytes(OpensslOk(
      "openssl cms -sign -binary -md sha256 -outform DER -nodetach -signer " + ShellQuote(id_->certPem) +
      " -inkey " + ShellQuote(id_->keyPem) + " -in " + ShellQuote(dir_.File("content"))));
  const Bytes bytes = ToBytes(content);
  const std::span<const uint8_t> data(bytes);

  auto a = platform::VerifySignedData(attached, 0, nullptr);
  ASSERT_TRUE(a);
  EXPECT_EQ(ToString(a->content), content);
  EXPECT_TRUE(platform::VerifySignedData(detached, 0, &data));
  auto w = platform::VerifySignedData(withAttrs, 0, nullptr);
  ASSERT_TRUE(w);
  EXPECT_EQ(ToString(w->content), content);

  // Differs from the signed text in the case of the last letter only.
  const Bytes other = ToBytes("signed by the peeR");
  const std::span<const uint8_t> otherData(other);
  EXPECT_FALSE(platform::VerifySignedData(detached, 0, &otherData));
  EXPECT_FALSE(platform::VerifySignedData(detached, 0, nullptr));  // no content to check
  Bytes broken = attached;
  // The signature value is the last field of the message, so the fifth byte from the end lies
  // within it and the structure still parses.
  broken[broken.size() - 5] ^= 1;  // inside the signature value
  EXPECT_FALSE(platform::VerifySignedData(broken, 0, nullptr));
  EXPECT_FALSE(platform::VerifySignedData(ToBytes("not a message"), 0, nullptr));
}

// The size query's answer is the built message's length, across the
// lengths where DER length fields grow, attached and detached, with and
// without the certificate; a key that cannot sign has no size either.
TEST_F(Pkcs7, SignedDataSizeIsTheBuiltSize) {
  // A DER length takes one octet up to 127, two from 128 (81 80), three from 256 (82 01 00) and
  // four from 65536 (83 01 00 00). The values sit on both sides of these steps.
  for (size_t len : {0, 1, 127, 128, 255, 256, 1000, 65535, 65536, 1 << 20}) {
    const Bytes content(len, 0x5A);
    for (bool detached : {false, true}) {
      for (std::span<X509* const> certs : {std::span<X509* const>(), Certs()}) {
        const platform::SignRequest request{id_->key.get(), id_->cert.get(), certs, platform::HashKind::Sha1, content,
                                            detached};
        auto der = platform::BuildSignedData(request);
        ASSERT_TRUE(der);
        // SignedDataSize returns an optional, so having no size at all fails this comparison as
        // well.
        EXPECT_EQ(platform::SignedDataSize(request), der->size())
            << len << (detached ? " detached" : " attached") << " with " << certs.size() << " certificates";
      }
    }
  }
  // An EC key beside an RSA certificate: the size query has to refuse what building refuses, or a
  // caller would reserve room for a message that never comes.
  platform::PkeyPtr ec(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
  const Bytes content(10, 1);
  const platform::SignRequest request{ec.get(), id_->cert.get(), Certs(), platform::HashKind::Sha1, content, false};
  EXPECT_FALSE(platform::BuildSignedData(request));
  EXPECT_FALSE(platform::SignedDataSize(request));
}

// The head and tail made around the content carry the lengths libcrypto
// writes itself: the message reads and re-encodes to the same bytes, also
// where only the enclosing lengths gain an octet, and the parts join to it.
TEST_F(Pkcs7, SignedDataAroundItsContentIsDer) {
  // (1 << 24) - 40 is 16777176, which still fits in three length bytes. The certificate and signer
  // info add more than 40 bytes, so the outermost length passes 2^24 and needs a fourth.
  for (size_t len : {0, 1, 100, 127, 128, 255, 256, 65000, 65535, 65536, (1 << 24) - 40, 1 << 24}) {
    const Bytes content(len, 0xA5);
    const platform::SignRequest request{id_->key.get(), id_->cert.get(), Certs(), platform::HashKind::Sha1, content,
                                        false};
    auto der = platform::BuildSignedData(request);
    ASSERT_TRUE(der) << len;
    const unsigned char* p = der->data();
    platform::Pkcs7Ptr read(d2i_PKCS7(nullptr, &p, static_cast<long>(der->size())));
    ASSERT_TRUE(read) << len;
    // d2i_PKCS7 moves p past what it has read, so this shows that the outer length covers the
    // message exactly.
    EXPECT_EQ(p, der->data() + der->size()) << len;
    // A length written in more octets than needed would come back shorter from libcrypto, and the
    // bytes would differ.
    EXPECT_EQ(platform::Pkcs7Der(read.get()), der) << len;
    auto verified = platform::VerifySignedData(*der, 0, nullptr);
    ASSERT_TRUE(verified) << len;
    EXPECT_EQ(verified->content, content) << len;

    auto parts = platform::BuildSignedDataParts(request);
    ASSERT_TRUE(parts) << len;
    // The parts refer to the caller's content and do not copy it, so the content must outlive
    // them.
    EXPECT_EQ(parts->content.data(), content.data()) << len;
    Bytes joined = parts->head;
    joined.insert(joined.end(), content.begin(), content.end());
    joined.insert(joined.end(), parts->tail.begin(), parts->tail.end());
    EXPECT_EQ(joined, *der) << len;
  }
}

TEST_F(Pkcs7, EnvelopesOpenWithOpensslAndPeerEnvelopesOpenHere) {
  // 9 characters, the NUL and 8 more make 18.
  const std::string content = std::string("envelope \0 content", 18);
  auto finder = FinderOf(*id_);
  for (const char* oid : {platform::kDesCbcOid, platform::kDes3CbcOid}) {
    auto p7 = platform::BuildEnvelopedData(id_->cert.get(), oid, ToBytes(content));
    ASSERT_TRUE(p7);
    auto der = platform::Pkcs7Der(p7.get());
    ASSERT_TRUE(der);
    // The size is worked out from the content's length alone, before any encryption, and has to
    // include the cipher's padding.
    EXPECT_EQ(platform::EnvelopedDataSize(id_->cert.get(), oid, content.size()), der->size());
    WriteFile(dir_.File("env.der"), ToString(*der));
    // Single DES lives in OpenSSL's legacy provider. Once a provider is named the default one is
    // no longer loaded by itself, so both are listed.
    EXPECT_EQ(OpensslOk("openssl cms -decrypt -provider legacy -provider default -binary -inform DER -in " +
                        ShellQuote(dir_.File("env.der")) + " -recip " + ShellQuote(id_->certPem) + " -inkey " +
                        ShellQuote(id_->keyPem)),
              content);
    auto opened = Open(*der, finder);
    ASSERT_TRUE(opened);
    EXPECT_EQ(ToString(*opened), content);
  }
  WriteFile(dir_.File("content"), content);
  const Bytes peer = ToBytes(OpensslOk("openssl cms -encrypt -binary -des3 -outform DER -in " +
                                       ShellQuote(dir_.File("content")) + " " + ShellQuote(id_->certPem)));
  auto opened = Open(peer, finder);
  ASSERT_TRUE(opened);
  EXPECT_EQ(ToString(*opened), content);
  // A finder that knows no recipient: without a key the envelope does not open.
  EXPECT_FALSE(Open(peer, [](const platform::RecipientMatch&) -> EVP_PKEY* { return nullptr; }));
  // Building accepts the two DES ciphers tried above and refuses this OID.
  EXPECT_FALSE(platform::BuildEnvelopedData(id_->cert.get(), "2.16.840.1.101.3.4.1.2", ToBytes(content)));
}

TEST_F(Pkcs7, PeerSignedFormsVerifyHere) {
  const std::string content = "signed by the peer in its own way";
  WriteFile(dir_.File("content"), content);
  const Bytes bytes = ToBytes(content);
  const std::span<const uint8_t> data(bytes);
  const Bytes other = ToBytes("signed by the peer in its own waY");
  const std::span<const uint8_t> otherData(other);
  const struct {
    const char* options;
    bool keyId;
  } cases[] = {
      {"-md sha256 -noattr", false}, {"-md sha384", false},        {"-md sha512 -noattr", false},
      {"-md sha256 -keyid", true},   {"-md sha512 -keyid -noattr", true},
      {"-md sha1 -keyid", true},  // the other certificate comes first in the message
  };
  // The extra certificate for the -keyid cases. The verifier must pick the signer's by its key
  // identifier, as taking the first in the message would give the wrong one.
  WriteFile(dir_.File("other.pem"), id_->made.Pem());
  for (const auto& c : cases) {
    const testsupport::RsaIdentity& signer = c.keyId ? *keyId_ : *id_;
    std::string options = c.options;
    if (c.keyId) options += " -certfile " + ShellQuote(dir_.File("other.pem"));
    for (bool detached : {false, true}) {
      const Bytes der = PeerSigned(signer, options + (detached ? "" : " -nodetach"));
      // Makes sure that openssl really named the signer by key identifier; otherwise these cases
      // would only repeat the plain ones.
      if (c.keyId) {
        WriteFile(dir_.File("sig.der"), ToString(der));
        EXPECT_NE(OpensslOk("openssl cms -cmsout -print -inform DER -in " + ShellQuote(dir_.File("sig.der")))
                      .find("subjectKeyIdentifier"),
                  std::string::npos);
      }
      auto verified = platform::VerifySignedData(der, 0, detached ? &data : nullptr);
      ASSERT_TRUE(verified) << c.options << (detached ? " detached" : "");
      // The returned certificate must be the signer's own, also where the message carries two.
      EXPECT_EQ(verified->signerCert, signer.made.der) << c.options;
      EXPECT_EQ(ToString(verified->content), detached ? "" : content);
      if (detached) {
        EXPECT_FALSE(platform::VerifySignedData(der, 0, &otherData)) << c.options;
      }
    }
  }
  // A signer named by a key identifier that no certificate of the message has.
  const Bytes der = PeerSigned(*keyId_, "-md sha256 -keyid -nodetach -nocerts");
  EXPECT_FALSE(platform::VerifySignedData(der, 0, nullptr));
}

TEST_F(Pkcs7, SignatureAlgorithmMustBeRsa) {
  WriteFile(dir_.File("content"), "signature algorithms");
  const Bytes der = PeerSigned(*id_, "-md sha256 -noattr -nodetach");
  // The signer info's rsaEncryption comes after the certificate's.
  const Bytes rsaEncryption = {0x06, 0x09, 0x2a, 0x86, 0x48, 0x86, 0xf7, 0x0d, 0x01, 0x01, 0x01};
  // The signature itself is never touched. It was made over SHA-256, yet 0x05,
  // sha1WithRSAEncryption, is accepted too: the algorithm only has to be an accepted RSA one, and
  // the hash is not taken from it.
  const struct {
    uint8_t lastArc;
    bool accepted;
  } cases[] = {
      {0x01, true},  {0x05, true},  {0x0b, true},  {0x0c, true},  {0x0d, true},  {0x0e, true},
      {0x04, false},  // md5WithRSAEncryption
      {0x07, false},  // RSAES-OAEP
      {0x0a, false},  // RSASSA-PSS
  };
  for (const auto& c : cases) {
    Bytes to = rsaEncryption;
    to.back() = c.lastArc;
    const Bytes message = Replaced(der, rsaEncryption, to);
    // Replaced returns nothing when the OID is not found, and the refusals below would then pass
    // for the wrong reason.
    ASSERT_FALSE(message.empty());
    EXPECT_EQ(platform::VerifySignedData(message, 0, nullptr).has_value(), c.accepted) << int(c.lastArc);
  }
}

TEST_F(Pkcs7, PeerEnvelopesOpenHere) {
  // 14 characters, the NUL and 15 more make 30.
  const std::string content = std::string("peer envelope \0 of some length", 30);
  WriteFile(dir_.File("content"), content);
  // Opening takes AES as well as DES, a wider choice than the two OIDs used for building above.
  for (const char* cipher : {"-des", "-des3", "-aes128", "-aes192", "-aes256"}) {
    for (bool keyId : {false, true}) {
      const testsupport::RsaIdentity& recipient = keyId ? *keyId_ : *id_;
      const Bytes peer = ToBytes(OpensslOk(
          "openssl cms -encrypt -provider legacy -provider default -binary -outform DER " + std::string(cipher) +
          (keyId ? " -keyid" : "") + " -in " + ShellQuote(dir_.File("content")) + " " +
          ShellQuote(recipient.certPem)));
      auto opened = Open(peer, FinderOf(recipient));
      ASSERT_TRUE(opened) << cipher << keyId;
      EXPECT_EQ(ToString(*opened), content);
      // The other identity's certificate matches no recipient, so its finder returns null and the
      // envelope stays closed. This runs for both ways of naming the recipient.
      EXPECT_FALSE(Open(peer, FinderOf(keyId ? *id_ : *keyId_))) << cipher << keyId;
    }
  }
}

TEST_F(Pkcs7, MessagesFollowedByOtherBytesAreRefused) {
  const Bytes content = ToBytes("one message only");
  auto signedDer = platform::BuildSignedData({id_->key.get(), id_->cert.get(), Certs(), platform::HashKind::Sha1,
                                              content, false});
  ASSERT_TRUE(signedDer);
  auto p7 = platform::BuildEnvelopedData(id_->cert.get(), platform::kDes3CbcOid, content);
  ASSERT_TRUE(p7);
  auto envelopedDer = platform::Pkcs7Der(p7.get());
  ASSERT_TRUE(envelopedDer);
  // The tails range from a single zero byte to a complete second message, which must not be
  // skipped or read as a continuation.
  for (const Bytes& tail : {ToBytes("JUNK"), Bytes{0x00}, *signedDer, *envelopedDer}) {
    Bytes s = *signedDer, e = *envelopedDer;
    // Shows that the message passes before the tail is added, so the refusals below are due to the
    // added bytes alone.
    EXPECT_TRUE(platform::VerifySignedData(s, 0, nullptr));
    EXPECT_TRUE(Open(e, FinderOf(*id_)));
    s.insert(s.end(), tail.begin(), tail.end());
    e.insert(e.end(), tail.begin(), tail.end());
    EXPECT_FALSE(platform::VerifySignedData(s, 0, nullptr)) << tail.size();
    EXPECT_FALSE(Open(e, FinderOf(*id_))) << tail.size();
  }
}

}  // namespace
