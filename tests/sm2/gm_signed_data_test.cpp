// BuildGMSignedData and ParseGMSignedData: the message read by
// `openssl asn1parse`, its signature checked by `openssl pkeyutl`, and the
// parser's answers on good and broken messages.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "codecs/base64.h"
#include "sm2/gm/gm_asn1.h"
#include "sm2/gm/gm_message.h"
#include "sm2/gm/gm_oid.h"
#include "sm2/gm/gm_signature.h"
#include "sm2/gm/gm_signed_data.h"
#include "support/asn1_parse.h"
#include "support/gm_messages.h"
#include "support/process.h"
#include "support/sm2_keys.h"

namespace {

using testsupport::Bytes;
using testsupport::ShellQuote;

std::string Base64(const Bytes& bytes) {
  CBase64Coder coder;
  coder.Encode(bytes.data(), static_cast<DWORD>(bytes.size()));
  return coder.EncodedText();
}

using testsupport::AsnLine;
using testsupport::AsnParse;
using testsupport::Skeleton;

// googletest makes a new fixture for each test, so key and directory are fresh per test. Within
// one test the files in dir_ are overwritten by each later message.
class GMSignedData : public ::testing::Test {
 protected:
  CString Build(const Bytes& data, BYTE detached, int digest) {
    CString out;
    // The blob is made the same way whatever digest is passed. The digest argument changes what
    // the message declares, not how this signature was computed.
    const Bytes blob = key_.SignBlob(data);
    EXPECT_EQ(BuildGMSignedData(data.data(), static_cast<int>(data.size()), detached, digest, key_.CertDer().data(),
                                static_cast<int>(key_.CertDer().size()), blob.data(), 128, out),
              GmBuild::kOk);
    return out;
  }

  // The message's DER in a file, decoded by OpenSSL's Base64.
  std::string DerFile(const CString& message) { return testsupport::DerFileOfBase64(message.str(), dir_.File("m.der")); }

  // OpenSSL verifies the signature inside the message over data.
  void ExpectOpensslVerifies(const std::string& derFile, const std::vector<AsnLine>& lines, const Bytes& data) {
    // The encrypted digest closes the signer info, and the signer info closes the message, so it
    // is the last line that asn1parse prints. A field written after it would break this.
    const AsnLine& sig = lines.back();
    // rfind with position 0 is a prefix test. A failing ASSERT leaves this helper but not the test
    // that called it.
    ASSERT_EQ(sig.text.rfind("OCTET STRING", 0), 0u) << sig.text;
    const std::string off = std::to_string(sig.offset);
    // -strparse makes asn1parse start again inside the OCTET STRING at that offset, so the DER
    // signature it holds is listed as a structure of its own.
    const std::vector<AsnLine> inner = AsnParse(derFile, "-strparse " + off);
    // Three lines are the SEQUENCE and its two INTEGERs, and the loop below skips the SEQUENCE by
    // starting at index 1.
    ASSERT_EQ(inner.size(), 3u);
    for (int i : {1, 2}) {
      EXPECT_EQ(inner[i].text.rfind("INTEGER :", 0), 0u) << inner[i].text;
      EXPECT_EQ(inner[i].text.find(":-"), std::string::npos) << inner[i].text;
    }
    testsupport::WriteFile(dir_.File("cert.der"), std::string(key_.CertDer().begin(), key_.CertDer().end()));
    testsupport::WriteFile(dir_.File("data"), std::string(data.begin(), data.end()));
    // Three commands are joined by &&, so the first failure ends the chain and gives the exit
    // code: cut the signature out of the message, take the public key from the certificate,
    // verify. With -rawin, pkeyutl hashes the data itself. The distid is mixed into the SM2
    // digest, so it must equal the one used in signing or a good signature would fail.
    const std::string cmd =
        "openssl asn1parse -inform DER -in " + ShellQuote(derFile) + " -strparse " + off + " -noout -out " +
        ShellQuote(dir_.File("sig.der")) + " && openssl x509 -inform DER -in " + ShellQuote(dir_.File("cert.der")) +
        " -pubkey -noout > " + ShellQuote(dir_.File("pub.pem")) + " && openssl pkeyutl -verify -pubin -inkey " +
        ShellQuote(dir_.File("pub.pem")) + " -rawin -digest sm3 -pkeyopt distid:1234567812345678 -in " +
        ShellQuote(dir_.File("data")) + " -sigfile " + ShellQuote(dir_.File("sig.der"));
    auto r = testsupport::Run(cmd);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_NE(r.out.find("Signature Verified Successfully"), std::string::npos) << r.out;
  }

  testsupport::Sm2TestKey key_;
  testsupport::TempDir dir_;
};

TEST_F(GMSignedData, AttachedAndDetachedMessagesReadWithOpenssl) {
  const struct {
    int digest;
    const char* name;
  } digests[] = {{kGMDigestSm3, "sm3"}, {kGMDigestSha1, "sha1"}, {kGMDigestSha256, "sha256"}};
  for (BYTE detached : {0, 1}) {
    for (const auto& d : digests) {
      SCOPED_TRACE(std::string(d.name) + (detached ? " detached" : " attached"));
      // A hundred random bytes are practically certain to hold an unprintable one, which makes
      // asn1parse print a hex dump. Short or purely textual data would be printed as text and miss
      // the line expected below.
      const Bytes data = testsupport::RandomBytes(100);
      const std::string der = DerFile(Build(data, detached, d.digest));
      const std::vector<AsnLine> lines = AsnParse(der);
      std::vector<std::string> expected = {
          "d=0 SEQUENCE", "d=1 OBJECT :1.2.156.10197.6.1.4.2.2", "d=1 cont [ 0 ]", "d=2 SEQUENCE",
          "d=3 INTEGER :01", "d=3 SET", "d=4 SEQUENCE", "d=3 SEQUENCE", "d=4 OBJECT :1.2.156.10197.6.1.4.2.1"};
      // A detached message leaves out the whole [0] element, not just the octets in it, so the
      // content info ends after its type.
      if (!detached) expected.push_back("d=4 cont [ 0 ]");
      // These are the certificate field with one certificate, then the signer infos with one
      // signer.
      for (const char* line : {"d=3 cont [ 0 ]", "d=4 SEQUENCE", "d=3 SET", "d=4 SEQUENCE"}) expected.push_back(line);
      EXPECT_EQ(Skeleton(lines, 4), expected);

      // md_algs, the content octets, and the signer info's fields.
      std::vector<std::string> deeper;
      bool inCert = false;
      for (const auto& l : lines) {
        // Each line at depth 3 starts a new field of the signed data, so the flag turns on at the
        // certificates and off at the signer SET. The [0] around the content lies at depth 4 and
        // cannot set it.
        if (l.depth == 3) inCert = l.text == "cont [ 0 ]";
        if (!inCert && (l.depth == 5 || l.depth == 6)) deeper.push_back("d=" + std::to_string(l.depth) + " " + l.text);
      }
      // The list holds every line at depths 5 and 6 outside the certificate. An algorithm written
      // with a NULL parameter would add a line and fail the comparison.
      std::vector<std::string> want = {"d=5 OBJECT :" + std::string(d.name)};
      if (!detached) want.push_back("d=5 OCTET STRING [HEX DUMP]:" + [&] {
        static const char* hex = "0123456789ABCDEF";
        std::string h;
        for (BYTE b : data) h += {hex[b >> 4], hex[b & 15]};
        return h;
      }());
      // The signer info in order: version, issuer and serial, digest algorithm, signature
      // algorithm. The parts of the issuer name lie deeper than 6 and are not collected.
      for (const std::string& line :
           {std::string("d=5 INTEGER :01"), std::string("d=5 SEQUENCE"), std::string("d=6 SEQUENCE"),
            std::string("d=6 INTEGER :01234567"), std::string("d=5 SEQUENCE"), "d=6 OBJECT :" + std::string(d.name),
            std::string("d=5 SEQUENCE"), std::string("d=6 OBJECT :1.2.156.10197.1.301.1")}) {
        want.push_back(line);
      }
      // The extra one is the encrypted digest. The size is asserted first, so pop_back cannot run
      // on an empty vector.
      ASSERT_GE(deeper.size(), want.size() + 1);
      deeper.pop_back();  // the encrypted digest, checked below
      EXPECT_EQ(deeper, want);
      // Verification uses SM3 for all three declared digests, matching how Build makes the
      // signature.
      ExpectOpensslVerifies(der, lines, data);
    }
  }
}

TEST_F(GMSignedData, ParseGivesBackWhatWasBuilt) {
  const Bytes data = testsupport::RandomBytes(33);
  const Bytes blob = key_.SignBlob(data);
  CString attached, detached;
  ASSERT_EQ(BuildGMSignedData(data.data(), 33, 0, kGMDigestSm3, key_.CertDer().data(),
                              static_cast<int>(key_.CertDer().size()), blob.data(), 128, attached),
            GmBuild::kOk);
  // The detached flag is 7 here to show that a nonzero value other than 1 also leaves the content
  // out.
  ASSERT_EQ(BuildGMSignedData(data.data(), 33, 7, kGMDigestSha1, key_.CertDer().data(),
                              static_cast<int>(key_.CertDer().size()), blob.data(), 128, detached),
            GmBuild::kOk);
  // The middle case reads an attached message as detached: the parser succeeds and gives no
  // content, though the message carries some.
  const struct {
    const CString& message;
    BYTE detached;
    std::string content;
  } cases[] = {{attached, 0, Base64(data)}, {attached, 1, ""}, {detached, 1, ""}};
  for (const auto& c : cases) {
    // Content starts as "keep", so the empty string expected for detached reads proves that the
    // parser cleared it.
    CString cert, content = "keep", sig;
    ASSERT_EQ(ParseGMSignedData(c.message, c.detached, cert, content, sig), GmParse::kOk);
    EXPECT_EQ(cert.str(), Base64(key_.CertDer()));
    // The signature comes back as the 128-byte blob, not as the DER form that the message stores.
    EXPECT_EQ(sig.str(), Base64(blob));
    EXPECT_EQ(content.str(), c.content);
  }
  CString cert = "keep", content = "keep", sig = "keep";
  // The other direction fails: an attached read needs content in the message, and the three
  // outputs stay as they were.
  EXPECT_EQ(ParseGMSignedData(detached, 0, cert, content, sig), GmParse::kNoContent)
      << "attached read of a detached message";
  EXPECT_EQ(cert.str() + content.str() + sig.str(), "keepkeepkeep");
}

// A built message changed through the items, as another writer might send it.
CString Altered(const CString& message, const std::function<void(GM_SM2P7Signature*)>& change) {
  return testsupport::Altered<GM_SM2P7Signature>(message, d2i_GM_SM2P7Signature, i2d_GM_SM2P7Signature,
                                                 GM_SM2P7Signature_free, change);
}

// The pointer still belongs to the message, so callers may change the signer info but must not
// free it.
PKCS7_SIGNER_INFO* FirstSigner(GM_SM2P7Signature* m) { return sk_PKCS7_SIGNER_INFO_value(m->sign->signer_info, 0); }

TEST_F(GMSignedData, ParserRefusesBrokenMessages) {
  const Bytes data = {'a', 'b', 'c'};
  const CString good = Build(data, 0, kGMDigestSm3);
  // R is well-formed DER but too large for 32 bytes. The message around it still parses, so the
  // failure has to come from decoding the signature.
  Bytes tooLong = {0x30, 0x27, 0x02, 0x22, 0x01};
  tooLong.resize(38, 0x11);
  tooLong.insert(tooLong.end(), {0x02, 0x01, 0x01});
  // Each altered row starts from the same good message and spoils one thing, so the expected code
  // names the check that must catch it. "QUJDRA==" is valid Base64 for the bytes "ABCD", which are
  // no SEQUENCE, so decoding the text succeeds and reading the message fails.
  const struct {
    const char* what;
    CString message;
    GmParse code;
  } cases[] = {
      {"empty", "", GmParse::kNotMessage},
      {"not Base64 of a message", "QUJDRA==", GmParse::kNotMessage},
      {"truncated", CString(good.str().substr(0, good.GetLength() / 2)), GmParse::kNotMessage},
      {"not signed data", Altered(good, [](auto* m) { gm::SetObject(&m->type, gm::kOidData); }),
       GmParse::kNotSignedData},
      {"attached without data",
       Altered(good, [](auto* m) { DropGMSignedContent(m, 1); }), GmParse::kNoContent},
      {"no signer", Altered(good, [](auto* m) { PKCS7_SIGNER_INFO_free(sk_PKCS7_SIGNER_INFO_pop(m->sign->signer_info)); }),
       GmParse::kNoSigner},
      {"signer not SM2",
       Altered(good, [](auto* m) { gm::SetObject(&FirstSigner(m)->digest_enc_alg->algorithm, gm::kOidSm3); }),
       GmParse::kNotSm2},
      {"no certificate", Altered(good, [](auto* m) {
         // This frees the list and the certificates in it. The pointer must then be null: the
         // optional field is left out on encoding, and the list is not freed a second time with
         // the message.
         sk_X509_pop_free(m->sign->cert, X509_free);
         m->sign->cert = nullptr;
       }), GmParse::kNoCertificate},
      {"empty certificate list", Altered(good, [](auto* m) { X509_free(sk_X509_pop(m->sign->cert)); }),
       GmParse::kNoCertificate},
      {"R of 33 significant octets", Altered(good, [&](auto* m) {
         // ASN1_OCTET_STRING_set copies the bytes, so tooLong stays usable and the message owns
         // its own copy.
         ASN1_OCTET_STRING_set(FirstSigner(m)->enc_digest, tooLong.data(), static_cast<int>(tooLong.size()));
       }), GmParse::kBadSignature},
      {"signature not DER", Altered(good, [](auto* m) { ASN1_OCTET_STRING_set(FirstSigner(m)->enc_digest, nullptr, 0); }),
       GmParse::kBadSignature},
  };
  for (const auto& c : cases) {
    CString cert = "keep", content = "keep", sig = "keep";
    EXPECT_EQ(ParseGMSignedData(c.message, 0, cert, content, sig), c.code) << c.what;
    // A failed parse leaves the three outputs unchanged, even when the fault is found as late as
    // the signature.
    EXPECT_EQ(cert.str() + content.str() + sig.str(), "keepkeepkeep") << c.what;
  }
}

TEST_F(GMSignedData, ParserTakesTheFirstSignerAndCertificateUnmatched) {
  testsupport::Sm2TestKey other;
  const Bytes data = {'x'};
  const Bytes otherBlob = other.SignBlob(data);
  CString second;
  // The second message has another key, certificate and digest, so its parts can be told apart
  // from those of the first.
  ASSERT_EQ(BuildGMSignedData(data.data(), 1, 0, kGMDigestSha1, other.CertDer().data(),
                              static_cast<int>(other.CertDer().size()), otherBlob.data(), 128, second),
            GmBuild::kOk);
  const CString firstOnly = Build(data, 0, kGMDigestSha256);
  CBase64Coder coder;
  coder.Decode(second);
  // d2i moves the pointer it is given past what it read, so it gets a separate variable and not
  // the coder's own buffer pointer.
  const unsigned char* p = coder.DecodedData();
  gm::MessagePtr donor(d2i_GM_SM2P7Signature(nullptr, &p, coder.DecodedLength()));
  ASSERT_TRUE(donor);
  const CString both = Altered(firstOnly, [&](GM_SM2P7Signature* m) {
    // Shift takes the item out of the donor's list and push hands it to the target, so each item
    // keeps one owner and is freed once. Push appends, which leaves the certificate of key_ first.
    sk_X509_push(m->sign->cert, sk_X509_shift(donor->sign->cert));
    sk_PKCS7_SIGNER_INFO_push(m->sign->signer_info, sk_PKCS7_SIGNER_INFO_shift(donor->sign->signer_info));
  });
  // The signer infos are a SET OF, written in DER order: the first in the
  // message's bytes is whichever sorts first.
  std::string firstSig;
  // Altered serves here just to look into the decoded message, and its result is dropped. A
  // failing ASSERT leaves the lambda, not the test, and firstSig then stays empty.
  Altered(both, [&](GM_SM2P7Signature* m) {
    ASSERT_EQ(sk_PKCS7_SIGNER_INFO_num(m->sign->signer_info), 2);
    const ASN1_OCTET_STRING* d = FirstSigner(m)->enc_digest;
    Bytes blob(128);
    ASSERT_EQ(DecodeGMSM2Signature(ASN1_STRING_get0_data(d), ASN1_STRING_length(d), blob.data()), 0);
    firstSig = Base64(blob);
  });
  CString cert, content, sig;
  ASSERT_EQ(ParseGMSignedData(both, 0, cert, content, sig), GmParse::kOk);
  // The certificate is that of key_, while the signature may be the other signer's, depending on
  // the sort order. The parser takes the first of each list and does not pair them.
  EXPECT_EQ(cert.str(), Base64(key_.CertDer()));
  EXPECT_EQ(sig.str(), firstSig);
  EXPECT_EQ(content.str(), Base64(data));
}

TEST_F(GMSignedData, BuilderRefusesBadArguments) {
  const Bytes data = {'a', 'b', 'c'};
  const Bytes blob = key_.SignBlob(data);
  const Bytes& cert = key_.CertDer();
  const int certLen = static_cast<int>(cert.size());
  // A well-formed SEQUENCE holding the INTEGER 1. It passes the null and length checks and fails
  // only when read as a certificate, hence kFailed and not kMissingArgument.
  const Bytes badCert = {0x30, 0x03, 0x02, 0x01, 0x01};
  // The fields follow the builder's parameter order. Each row has one bad argument among good
  // ones; the pointer rows keep a positive length and the length rows a valid pointer, so the two
  // checks are tested apart.
  const struct {
    const char* what;
    const BYTE* data;
    int dataLen;
    BYTE detached;
    int digest;
    const BYTE* cert;
    int certLen;
    const BYTE* sig;
    int sigLen;
    GmBuild code;
  } cases[] = {
      {"no data", nullptr, 3, 0, 1, cert.data(), certLen, blob.data(), 128, GmBuild::kMissingArgument},
      {"data length 0", data.data(), 0, 0, 1, cert.data(), certLen, blob.data(), 128, GmBuild::kMissingArgument},
      {"data length 0, detached", data.data(), 0, 1, 1, cert.data(), certLen, blob.data(), 128,
       GmBuild::kMissingArgument},
      {"negative data length", data.data(), -3, 0, 1, cert.data(), certLen, blob.data(), 128,
       GmBuild::kMissingArgument},
      {"no certificate", data.data(), 3, 0, 1, nullptr, certLen, blob.data(), 128, GmBuild::kMissingArgument},
      {"certificate length 0", data.data(), 3, 0, 1, cert.data(), 0, blob.data(), 128, GmBuild::kMissingArgument},
      {"no signature", data.data(), 3, 0, 1, cert.data(), certLen, nullptr, 128, GmBuild::kMissingArgument},
      {"signature length 0", data.data(), 3, 0, 1, cert.data(), certLen, blob.data(), 0, GmBuild::kMissingArgument},
      {"signature shorter than a blob", data.data(), 3, 0, 1, cert.data(), certLen, blob.data(), 64,
       GmBuild::kMissingArgument},
      {"digest choice 0", data.data(), 3, 0, 0, cert.data(), certLen, blob.data(), 128, GmBuild::kUnknownDigest},
      {"digest choice 3", data.data(), 3, 1, 3, cert.data(), certLen, blob.data(), 128, GmBuild::kUnknownDigest},
      {"certificate not DER", data.data(), 3, 0, 1, badCert.data(), 5, blob.data(), 128, GmBuild::kFailed},
  };
  for (const auto& c : cases) {
    CString out = "keep";
    EXPECT_EQ(BuildGMSignedData(c.data, c.dataLen, c.detached, c.digest, c.cert, c.certLen, c.sig, c.sigLen, out),
              c.code)
        << c.what;
    // A refused build must not touch the output, not even to empty it.
    EXPECT_EQ(out.str(), "keep") << c.what;
  }
}

}  // namespace
