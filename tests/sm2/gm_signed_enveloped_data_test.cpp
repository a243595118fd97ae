// BuildGMSignedAndEnvelopedData and ParseGMSignedAndEnvelopedData: the
// message read by `openssl asn1parse` and opened by OpenSSL alone (the key
// unwrapped, content and signature deciphered, the signature verified), a
// message written by hand in Python read back, and the parser's answers on
// good and broken messages.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sm2/gm/gm_enveloped_data.h"
#include "sm2/gm/gm_oid.h"
#include "sm2/gm/gm_signed_data.h"
#include "sm2/gm/gm_signed_enveloped_data.h"
#include "support/asn1_parse.h"
#include "support/gm_envelope_peer.h"
#include "support/gm_messages.h"
#include "support/sm2_keys.h"
#include "support/softskf.h"

namespace {

using testsupport::AsnLine;
using testsupport::Base64;
using testsupport::Bin;
using testsupport::Bytes;
using testsupport::FromBase64;
using testsupport::ShellQuote;
using testsupport::Text;

const Bytes kNoIv;

// Two parties meet here: the signer made below and the recipient_ that the base fixture provides.
// The tests seal a message from the first to the second, and the peer functions of the base do the
// same work with OpenSSL for comparison.
class GMSignedEnvelopedData : public testsupport::GMEnvelopePeer {
 protected:
  void SetUp() override {
    GMEnvelopePeer::SetUp();
    testsupport::CertSpec spec;
    spec.subject = {{"CN", "GM signer"}};
    // This serial shows up again as "INTEGER :0102" in the expected outline, so the two must
    // change together.
    spec.serial = {0x01, 0x02};
    signer_ = testsupport::MakeCert(spec);
    testsupport::WriteFile(dir_.File("signer.pem"), signer_.Pem());
    // The private key goes to a file because PeerSign hands openssl a path.
    testsupport::WriteFile(dir_.File("signer.key"), signer_.keyPem);
  }

  // The SM2 signature of data as `openssl pkeyutl` makes it (DER).
  Bytes PeerSign(const Bytes& data) {
    testsupport::WriteFile(dir_.File("data"), Text(data));
    // The digest and distid must match those used in verification, or the signature would not
    // verify after decryption.
    return Bin(Openssl("pkeyutl -sign -inkey " + ShellQuote(dir_.File("signer.key")) +
                       " -rawin -digest sm3 -pkeyopt distid:1234567812345678 -in " + ShellQuote(dir_.File("data"))));
  }

  // What the signing and enveloping exports bring to the builder: content
  // and signature enciphered under one key (SM4 standing in for SM1, as on
  // the software token), the key wrapped for the recipient.
  struct Parts {
    // plain is kept for comparison and is not handed to the signed-and-enveloped builder. key is
    // the 16-byte content key, encContent and encSignature are its ciphertexts, and blob is that
    // key wrapped in the 256-byte form the builder takes.
    Bytes plain, key, encContent, encSignature, blob;
  };
  Parts MakeParts(const Bytes& plain) {
    Parts p{plain, testsupport::RandomBytes(16), {}, {}, {}};
    p.encContent = PeerSm4("ecb", p.key, kNoIv, plain, false);
    // The signature is made over the plaintext and then enciphered, so a reader has to decrypt
    // both before it can verify.
    p.encSignature = PeerSm4("ecb", p.key, kNoIv, PeerSign(plain), false);
    // PeerWrap's result goes through CipherBlob, which lays it out as the ECCCIPHERBLOB that the
    // builder expects.
    p.blob = testsupport::CipherBlob(PeerWrap(p.key));
    return p;
  }

  CString Build(const Parts& p, int digest = kGMDigestSm3) {
    CString out;
    // The arguments run signature, digest, signer certificate, content, wrapped key, recipient
    // certificate. All but the digest are pointer and length pairs of the same types, so a swap
    // would compile.
    EXPECT_EQ(BuildGMSignedAndEnvelopedData(p.encSignature.data(), static_cast<int>(p.encSignature.size()), digest,
                                            signer_.der.data(), static_cast<int>(signer_.der.size()),
                                            p.encContent.data(), static_cast<int>(p.encContent.size()), p.blob.data(),
                                            static_cast<int>(p.blob.size()), recipient_.der.data(),
                                            static_cast<int>(recipient_.der.size()), out),
              GmSignedEnvelopeBuild::kOk);
    return out;
  }

  testsupport::MadeCert signer_;
};

// The lines outside the carried certificates, down to depth 6.
std::vector<std::string> Outline(const std::vector<AsnLine>& lines) {
  std::vector<std::string> out;
  bool inCerts = false;
  for (const AsnLine& l : lines) {
    // At depth 3 the [0] element is the certificate field, and the next line at that depth ends
    // it. The [0] that holds the encrypted content is at depth 4 and does not set the flag.
    if (l.depth == 3) inCerts = l.text == "cont [ 0 ]";
    // The line that opens the certificate field is kept, since it has depth 3 itself, and what
    // lies inside is dropped.
    if (l.depth > 6 || (inCerts && l.depth > 3)) continue;
    // The hex is cut off because ciphertexts differ from run to run. What stays is "OCTET STRING "
    // with its trailing space, as the expected list has it. Without a dump find gives npos and
    // substr keeps the whole text.
    out.push_back("d=" + std::to_string(l.depth) + " " + l.text.substr(0, l.text.find("[HEX DUMP]")));
  }
  return out;
}

TEST_F(GMSignedEnvelopedData, MessageReadsWithOpenssl) {
  // One set of parts serves the three digests, so the builds differ in the declared digest alone.
  const Parts parts = MakeParts(Bin("abc"));
  const struct {
    int digest;
    const char* name;
  } digests[] = {{kGMDigestSm3, "sm3"}, {kGMDigestSha1, "sha1"}, {kGMDigestSha256, "sha256"}};
  for (const auto& d : digests) {
    SCOPED_TRACE(d.name);
    const std::string der = testsupport::DerFileOfBase64(Build(parts, d.digest).str(), dir_.File("m.der"));
    const std::string digest = std::string("d=6 OBJECT :") + d.name;
    std::vector<std::string> expected = {
        "d=0 SEQUENCE", "d=1 OBJECT :1.2.156.10197.6.1.4.2.4", "d=1 cont [ 0 ]", "d=2 SEQUENCE", "d=3 INTEGER :01",
        "d=3 SET",  // recipient infos
    };
    for (const std::string& line : RecipientInfoOutline()) expected.push_back(line);
    // The digest appears twice, in the digest algorithms and in the signer info, and both lines
    // must follow the argument. The content algorithm line is fixed, because the builder has no
    // parameter for the cipher.
    for (const std::string& line : std::vector<std::string>{
             "d=3 SET",  // digest algorithms
             "d=4 SEQUENCE",
             "d=5 OBJECT :" + std::string(d.name),
             "d=3 SEQUENCE",  // encrypted content info
             "d=4 OBJECT :1.2.156.10197.6.1.4.2.1",
             "d=4 SEQUENCE",
             "d=5 OBJECT :1.2.156.10197.1.102",
             "d=4 cont [ 0 ]",
             "d=3 cont [ 0 ]",  // certificates
             "d=3 SET",         // signer infos
             "d=4 SEQUENCE",
             "d=5 INTEGER :01",
             "d=5 SEQUENCE",
             "d=6 SEQUENCE",
             "d=6 INTEGER :0102",
             "d=5 SEQUENCE",
             digest,
             "d=5 SEQUENCE",
             "d=6 OBJECT :1.2.156.10197.1.301.1",
             "d=5 OCTET STRING ",
         }) {
      expected.push_back(line);
    }
    EXPECT_EQ(Outline(testsupport::AsnParse(der, "-i")), expected);
  }
}

// A complete opening by OpenSSL alone: the key from the recipient info with
// `openssl pkeyutl -decrypt`, content and signature with `openssl enc -d`,
// and the signature checked over the content with `openssl pkeyutl -verify`
// and the carried certificate.
TEST_F(GMSignedEnvelopedData, OpensslOpensAndVerifiesWhatWasBuilt) {
  const Parts parts = MakeParts(Bin("signed, then enveloped"));
  const PeerOpened opened = PeerOpenSigned(Build(parts).str());
  // Three separate checks tell the layers apart: a wrong key points at the wrapped key, a wrong
  // plaintext at the content, and a failed verification at the signature or the certificate.
  EXPECT_EQ(opened.key, parts.key);
  EXPECT_EQ(opened.plain, parts.plain);
  EXPECT_TRUE(opened.verified);
}

TEST_F(GMSignedEnvelopedData, ParseGivesBackWhatWasBuilt) {
  // 70 bytes is no multiple of SM4's 16-byte block, so the last block is a partial one.
  const Parts parts = MakeParts(testsupport::RandomBytes(70));
  for (int digest : {kGMDigestSm3, kGMDigestSha1, kGMDigestSha256}) {
    CString serial = "x", content = "x", key = "x", cert = "x", signature = "x";
    int declared = 0;
    ASSERT_EQ(ParseGMSignedAndEnvelopedData(Build(parts, digest), serial, content, key, cert, signature, &declared),
              GmEnvelopeParse::kOk);
    // The parser reports SM3 and SHA-1 by their own values, and SHA-256 comes back as
    // kGMDigestOther. The digest is therefore not always returned as it was passed to the builder.
    EXPECT_EQ(declared, digest == kGMDigestSha256 ? kGMDigestOther : digest) << "the digest the signer declares";
    // This is the recipient's serial as hex of the INTEGER's content octets. 0x80 has its top bit
    // set, so a positive number needs the 00 in front, and the text keeps it.
    EXPECT_EQ(serial.str(), "0080112233");
    EXPECT_EQ(content.str(), Base64(parts.encContent));
    EXPECT_EQ(key.str(), Base64(parts.blob));
    EXPECT_EQ(cert.str(), Base64(signer_.der));
    // Content, key and signature come back still encrypted. The parser takes the message apart and
    // leaves decryption and verification to its caller.
    EXPECT_EQ(signature.str(), Base64(parts.encSignature));
  }
}

// A writer other than ours: Python puts the message together by hand, with
// the recipient's certificate carried before the signer's.
TEST_F(GMSignedEnvelopedData, ParsesAMessageWrittenByHand) {
  if (!testsupport::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
  const Parts parts = MakeParts(Bin("by hand"));
  // SM2 encryption is randomised, so wrapping the same key again gives other bytes than
  // parts.blob. The comparisons below must use this value.
  const Bytes wrapped = PeerWrap(parts.key);
  std::vector<std::string> fields;
  const Bytes der = PeerMessage("signed-enveloped",
                                {signer_.der, recipient_.der, wrapped, parts.encContent, parts.encSignature}, fields);
  // The count is asserted before the fields are indexed. They are the recipient's serial, the X
  // and Y coordinates, the hash and the cipher.
  ASSERT_EQ(fields.size(), 5u);
  CString serial, content, key, cert, signature;
  // The digest output is left out here; that last argument is optional.
  ASSERT_EQ(ParseGMSignedAndEnvelopedData(Base64(der).c_str(), serial, content, key, cert, signature),
            GmEnvelopeParse::kOk);
  EXPECT_EQ(serial.str(), fields[0]);
  EXPECT_EQ(content.str(), Base64(parts.encContent));
  // The recipient's certificate comes first in this message, so taking the first in the list would
  // give the wrong one. The parser has to match the certificate to the signer info.
  EXPECT_EQ(cert.str(), Base64(signer_.der)) << "the certificate that the signer info names";
  EXPECT_EQ(signature.str(), Base64(parts.encSignature));
  const Bytes blob = FromBase64(key.str());
  // The size must hold before the cast below, which reads fields of the structure straight from
  // these bytes.
  ASSERT_EQ(blob.size(), 256u);
  const auto* b = reinterpret_cast<const ECCCIPHERBLOB*>(blob.data());
  // Each coordinate field is 64 bytes wide with the 32-byte number right-aligned, hence the offset
  // of 32. The expected hex goes through FromHex and ToHex so that a difference in letter case
  // does not matter.
  EXPECT_EQ(testsupport::ToHex(b->XCoordinate + 32, 32), testsupport::ToHex(testsupport::FromHex(fields[1])));
  EXPECT_EQ(testsupport::ToHex(b->YCoordinate + 32, 32), testsupport::ToHex(testsupport::FromHex(fields[2])));
  EXPECT_EQ(testsupport::ToHex(b->HASH, 32), testsupport::ToHex(testsupport::FromHex(fields[3])));
  EXPECT_EQ(b->CipherLen, 16u);
  EXPECT_EQ(testsupport::ToHex(b->Cipher, 16), testsupport::ToHex(testsupport::FromHex(fields[4])));
  // The whole-blob comparison also covers what the field checks pass over, such as the first 32
  // bytes of each coordinate and the space after the cipher.
  EXPECT_EQ(blob, testsupport::CipherBlob(wrapped));
}

CString Altered(const CString& message, const std::function<void(GM_SM2P7SignedAnEnvelopedData*)>& change) {
  return testsupport::Altered<GM_SM2P7SignedAnEnvelopedData>(message, d2i_GM_SM2P7SignedAnEnvelopedData,
                                                             i2d_GM_SM2P7SignedAnEnvelopedData,
                                                             GM_SM2P7SignedAnEnvelopedData_free, change);
}

TEST_F(GMSignedEnvelopedData, ParserAnswersOnEveryForm) {
  const Parts parts = MakeParts(Bin("abc"));
  const CString good = Build(parts);
  CString enveloped, signedData;
  // Random bytes do as a signature blob, because the builder is expected to encode it without
  // checking it against the data. The result is needed only as a message of another type.
  const Bytes param(44, 0), sigBlob = testsupport::RandomBytes(128);
  ASSERT_EQ(BuildGMEnvelopedData(SGD_SMS4_ECB, param.data(), parts.blob.data(), 256, recipient_.der.data(),
                                 static_cast<int>(recipient_.der.size()), parts.encContent.data(),
                                 static_cast<int>(parts.encContent.size()), enveloped),
            GmEnvelopeBuild::kOk);
  ASSERT_EQ(BuildGMSignedData(parts.plain.data(), 3, 0, kGMDigestSm3, signer_.der.data(),
                              static_cast<int>(signer_.der.size()), sigBlob.data(), 128, signedData),
            GmBuild::kOk);
  // The extra byte is added to the DER and not to the text, so the Base64 stays valid and the
  // parser has to notice that the message ends before its input does.
  Bytes withTrailer = FromBase64(good.str());
  withTrailer.push_back(0);
  const Bytes longSerial(1024, 0x11);
  // One bit per output, so a row can say how far the parser got. kAll is 1 + 2 + 4 + 8 + 16 = 31.
  enum Out { kContent = 1, kSerial = 2, kKey = 4, kCert = 8, kSignature = 16, kAll = 31 };
  const auto data = [](GM_SM2P7SignedAnEnvelopedData* m) { return m->endata; };
  // The written column fixes the order in which outputs are filled: content, serial, key, then
  // certificate and signature. A bad wrapped key, for example, leaves content and serial filled
  // and the rest empty. A message refused at the type or content check gives no output at all.
  const struct {
    const char* what;
    CString message;
    GmEnvelopeParse code;
    int written;  // the outputs that are not ""
  } cases[] = {
      {"empty", "", GmEnvelopeParse::kNotMessage, 0},
      {"not Base64 of a message", "QUJDRA==", GmEnvelopeParse::kNotMessage, 0},
      {"truncated", CString(good.str().substr(0, good.GetLength() / 2)), GmEnvelopeParse::kNotMessage, 0},
      {"a trailing byte", Base64(withTrailer).c_str(), GmEnvelopeParse::kNotMessage, 0},
      {"the text twice", CString(good.str() + good.str()), GmEnvelopeParse::kNotMessage, 0},
      {"an indefinite length inside", Base64(testsupport::WithIndefiniteInner(FromBase64(good.str()))).c_str(),
       GmEnvelopeParse::kNotMessage, 0},
      {"enveloped data", enveloped, GmEnvelopeParse::kNotMessage, 0},
      {"signed data", signedData, GmEnvelopeParse::kNotMessage, 0},
      {"another type", Altered(good, [](auto* m) { gm::SetObject(&m->type, gm::kOidEnvelopedData); }),
       GmEnvelopeParse::kWrongType, 0},
      {"no encrypted content",
       Altered(good,
               [&](auto* m) {
                 // Freeing and then clearing the pointer leaves the optional field out and keeps
                 // the message from freeing it again. The next row covers the field present but
                 // empty, which must give the same code.
                 ASN1_OCTET_STRING_free(data(m)->encryptedcontentinfo->encryptedContent);
                 data(m)->encryptedcontentinfo->encryptedContent = nullptr;
               }),
       GmEnvelopeParse::kNoContent, 0},
      {"empty encrypted content",
       Altered(good,
               [&](auto* m) { ASN1_OCTET_STRING_set(data(m)->encryptedcontentinfo->encryptedContent, nullptr, 0); }),
       GmEnvelopeParse::kNoContent, 0},
      {"no recipient",
       Altered(good, [&](auto* m) { PKCS7_RECIP_INFO_free(sk_PKCS7_RECIP_INFO_pop(data(m)->recipientinfo)); }),
       GmEnvelopeParse::kNoRecipient, kContent},
      {"wrapped key not DER",
       Altered(good,
               [&](auto* m) {
                 // The two letters are no DER structure, so the wrapped key cannot be read. The
                 // serial before it is still good and stays in the output.
                 ASN1_OCTET_STRING_set(sk_PKCS7_RECIP_INFO_value(data(m)->recipientinfo, 0)->enc_key,
                                       reinterpret_cast<const unsigned char*>("xy"), 2);
               }),
       GmEnvelopeParse::kBadKey, kContent | kSerial},
      {"serial of 1024 octets",
       Altered(good,
               [&](auto* m) {
                 // The octets are 0x11, so the top bit is clear and no zero is added in front: the
                 // encoded serial has exactly 1024 octets.
                 ASN1_STRING_set(sk_PKCS7_RECIP_INFO_value(data(m)->recipientinfo, 0)->issuer_and_serial->serial,
                                 longSerial.data(), 1024);
               }),
       GmEnvelopeParse::kLongSerial, kContent},
      {"no signer",
       Altered(good, [&](auto* m) { PKCS7_SIGNER_INFO_free(sk_PKCS7_SIGNER_INFO_pop(data(m)->signer_info)); }),
       GmEnvelopeParse::kNoSigner, kContent | kSerial | kKey},
      {"no certificate",
       Altered(good,
               [&](auto* m) {
                 sk_X509_pop_free(data(m)->cert, X509_free);
                 data(m)->cert = nullptr;
               }),
       GmEnvelopeParse::kNoCertificate, kContent | kSerial | kKey},
      {"a certificate the signer does not name",
       Altered(good,
               [&](auto* m) {
                 // The signer info now names serial 7, while the carried certificate has 0x0102.
                 // The parser must report that no certificate matches and not fall back on the one
                 // it finds.
                 ASN1_INTEGER_set(sk_PKCS7_SIGNER_INFO_value(data(m)->signer_info, 0)->issuer_and_serial->serial, 7);
               }),
       GmEnvelopeParse::kNoCertificate, kContent | kSerial | kKey},
      {"another content type and algorithm",
       Altered(good,
               [&](auto* m) {
                 // The inner content type and algorithm are not checked: the message still parses
                 // with all five outputs filled.
                 gm::SetObject(&data(m)->encryptedcontentinfo->content_type, gm::kOidEncryptedData);
                 gm::SetObject(&data(m)->encryptedcontentinfo->algorithm->algorithm, gm::kOidSm4);
               }),
       GmEnvelopeParse::kOk, kAll},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The outputs start as "x", so an empty one proves that the parser cleared it. Unlike
    // ParseGMSignedData, which leaves outputs unchanged on failure, this parser empties them first
    // and keeps what it filled before the failure.
    CString serial = "x", content = "x", key = "x", cert = "x", signature = "x";
    EXPECT_EQ(ParseGMSignedAndEnvelopedData(c.message, serial, content, key, cert, signature), c.code);
    EXPECT_EQ(!content.IsEmpty(), (c.written & kContent) != 0);
    EXPECT_EQ(!serial.IsEmpty(), (c.written & kSerial) != 0);
    EXPECT_EQ(!key.IsEmpty(), (c.written & kKey) != 0);
    EXPECT_EQ(!cert.IsEmpty(), (c.written & kCert) != 0);
    EXPECT_EQ(!signature.IsEmpty(), (c.written & kSignature) != 0);
  }
}

TEST_F(GMSignedEnvelopedData, BuilderRefusesBadArguments) {
  const Parts parts = MakeParts(Bin("abc"));
  const Bytes& sig = parts.encSignature;
  const Bytes& content = parts.encContent;
  const Bytes& blob = parts.blob;
  Bytes longCipher = blob;
  // CipherLen follows two 64-byte coordinates and a 32-byte hash, so its low byte is at 64 + 64 +
  // 32 = 160. With four bytes of length, 256 - 164 = 92 bytes remain for the cipher, and 93 is the
  // first length that does not fit.
  longCipher[160] = 93;
  const Bytes& s = signer_.der;
  const Bytes& r = recipient_.der;
  const int sigLen = static_cast<int>(sig.size()), contentLen = static_cast<int>(content.size());
  const int sLen = static_cast<int>(s.size()), rLen = static_cast<int>(r.size());
  // Well-formed DER but no certificate, so it gets past the argument checks and fails when it is
  // read.
  const Bytes bad = {0x30, 0x03, 0x02, 0x01, 0x01};
  // The fields follow the builder's parameter order, with one bad argument per row. In the row
  // with length 255 the buffer still has its 256 bytes, so the stated length alone causes the
  // refusal.
  const struct {
    const char* what;
    const BYTE* sig;
    int sigLen;
    int digest;
    const BYTE* signer;
    int signerLen;
    const BYTE* content;
    int contentLen;
    const BYTE* blob;
    int blobLen;
    const BYTE* recipient;
    int recipientLen;
    GmSignedEnvelopeBuild code;
  } cases[] = {
      {"no signature", nullptr, sigLen, 1, s.data(), sLen, content.data(), contentLen, blob.data(), 256, r.data(), rLen,
       GmSignedEnvelopeBuild::kMissingArgument},
      {"signature length 0", sig.data(), 0, 1, s.data(), sLen, content.data(), contentLen, blob.data(), 256, r.data(),
       rLen, GmSignedEnvelopeBuild::kMissingArgument},
      {"no signer", sig.data(), sigLen, 1, nullptr, sLen, content.data(), contentLen, blob.data(), 256, r.data(), rLen,
       GmSignedEnvelopeBuild::kMissingArgument},
      {"signer length 0", sig.data(), sigLen, 1, s.data(), 0, content.data(), contentLen, blob.data(), 256, r.data(),
       rLen, GmSignedEnvelopeBuild::kMissingArgument},
      {"no content", sig.data(), sigLen, 1, s.data(), sLen, nullptr, contentLen, blob.data(), 256, r.data(), rLen,
       GmSignedEnvelopeBuild::kMissingArgument},
      {"content length 0", sig.data(), sigLen, 1, s.data(), sLen, content.data(), 0, blob.data(), 256, r.data(), rLen,
       GmSignedEnvelopeBuild::kMissingArgument},
      {"no blob", sig.data(), sigLen, 1, s.data(), sLen, content.data(), contentLen, nullptr, 256, r.data(), rLen,
       GmSignedEnvelopeBuild::kMissingArgument},
      {"blob shorter than 256", sig.data(), sigLen, 1, s.data(), sLen, content.data(), contentLen, blob.data(), 255,
       r.data(), rLen, GmSignedEnvelopeBuild::kMissingArgument},
      {"no recipient", sig.data(), sigLen, 1, s.data(), sLen, content.data(), contentLen, blob.data(), 256, nullptr,
       rLen, GmSignedEnvelopeBuild::kMissingArgument},
      {"recipient length 0", sig.data(), sigLen, 1, s.data(), sLen, content.data(), contentLen, blob.data(), 256,
       r.data(), 0, GmSignedEnvelopeBuild::kMissingArgument},
      {"digest choice 0", sig.data(), sigLen, 0, s.data(), sLen, content.data(), contentLen, blob.data(), 256, r.data(),
       rLen, GmSignedEnvelopeBuild::kUnknownDigest},
      {"digest choice 3", sig.data(), sigLen, 3, s.data(), sLen, content.data(), contentLen, blob.data(), 256, r.data(),
       rLen, GmSignedEnvelopeBuild::kUnknownDigest},
      {"CipherLen 93", sig.data(), sigLen, 1, s.data(), sLen, content.data(), contentLen, longCipher.data(), 256,
       r.data(), rLen, GmSignedEnvelopeBuild::kNoCipher},
      {"signer not DER", sig.data(), sigLen, 1, bad.data(), 5, content.data(), contentLen, blob.data(), 256, r.data(),
       rLen, GmSignedEnvelopeBuild::kFailed},
      {"recipient not DER", sig.data(), sigLen, 1, s.data(), sLen, content.data(), contentLen, blob.data(), 256,
       bad.data(), 5, GmSignedEnvelopeBuild::kFailed},
  };
  for (const auto& c : cases) {
    CString out = "keep";
    EXPECT_EQ(BuildGMSignedAndEnvelopedData(c.sig, c.sigLen, c.digest, c.signer, c.signerLen, c.content, c.contentLen,
                                            c.blob, c.blobLen, c.recipient, c.recipientLen, out),
              c.code)
        << c.what;
    // The builder, unlike the parser of this message type, leaves its output as it was when it
    // refuses.
    EXPECT_EQ(out.str(), "keep") << c.what;
  }
}

}  // namespace
