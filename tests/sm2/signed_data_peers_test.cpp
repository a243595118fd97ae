// GM/T 0010 signed data from another writer: messages built here by hand as
// DER, signed by the openssl tool, with the certificates in any order, the
// signer named by issuer and serial number, the digests that the verifiers
// take and those they refuse, and the forms around a message that are not
// one DER message.
#include <gtest/gtest.h>

#include <openssl/x509.h>

#include <cstring>
#include <string>
#include <vector>

#include "codecs/base64.h"
#include "codecs/gm_oids.h"
#include "frame/last_error.h"
#include "keysign.h"
#include "platform/openssl/ossl_ptr.h"
#include "sm2/gm/gm_asn1.h"
#include "support/cert_maker.h"
#include "support/der_build.h"
#include "support/process.h"

namespace {

using testsupport::Bytes;
using testsupport::BytesOf;
using testsupport::Cat;
using testsupport::MadeCert;
using testsupport::OidDer;
using testsupport::Seq;
using testsupport::ShellQuote;
using testsupport::Tlv;

constexpr const char* kMd5 = "1.2.840.113549.2.5";
const std::string kContent = "pay 100 to the peer";

// Takes the text by its reported length, so the result doesn't depend on a terminating zero.
std::string B64(const Bytes& bytes) {
  CBase64Coder coder;
  coder.Encode(bytes.data(), static_cast<DWORD>(bytes.size()));
  return std::string(coder.EncodedText(), coder.EncodedLength());
}

// The DER of the issuer Name and the serial INTEGER of a certificate, as
// OpenSSL reads them.
Bytes IssuerAndSerial(const MadeCert& cert) {
  // d2i_X509 moves the pointer it is given past what it read, so it gets a copy and not the
  // certificate's own data.
  const unsigned char* p = cert.der.data();
  platform::X509Ptr x(d2i_X509(nullptr, &p, static_cast<long>(cert.der.size())));
  EXPECT_TRUE(x);
  // Both getters return pointers into x, so nothing here is freed apart from x, which must live
  // until both encodings are made.
  return Seq({gm::EncodeDer(X509_get_issuer_name(x.get()), i2d_X509_NAME),
              gm::EncodeDer(X509_get0_serialNumber(x.get()), i2d_ASN1_INTEGER)});
}

// One CA issues two certificates with the same subject, so issuer and subject cannot tell them
// apart: only the serial numbers 0277 and 0278 do. Messages are always signed with signer_'s key;
// stranger_ serves only as a name that a message can refer to without carrying it.
class SignedDataPeers : public ::testing::Test {
 protected:
  void SetUp() override {
    testsupport::CertSpec caSpec;
    caSpec.subject = {{"C", "CN", testsupport::StringKind::Printable}, {"CN", "外部根"}};
    caSpec.serial = {0x01};
    ca_ = testsupport::MakeCert(caSpec);
    testsupport::CertSpec signerSpec;
    signerSpec.subject = {{"C", "CN", testsupport::StringKind::Printable}, {"CN", "签名人"}};
    signerSpec.serial = {0x02, 0x77};
    signer_ = testsupport::MakeCert(signerSpec, &ca_);
    // The spec is used again with one octet changed, which keeps every name equal to the signer's.
    signerSpec.serial = {0x02, 0x78};
    stranger_ = testsupport::MakeCert(signerSpec, &ca_);
    testsupport::WriteFile(dir_.File("key.pem"), signer_.keyPem);
    testsupport::WriteFile(dir_.File("content"), kContent);
  }

  // The openssl tool's SM2 signature of the content (SM3 with Z).
  Bytes ToolSignature() {
    // With -rawin the tool hashes the content itself, and distid sets the user ID that goes into
    // Z. The digest is SM3 whatever the message will declare, so a case that declares another
    // digest carries a signature that does not fit its declaration.
    auto r = testsupport::Run("openssl pkeyutl -sign -inkey " + ShellQuote(dir_.File("key.pem")) +
                              " -rawin -digest sm3 -pkeyopt distid:1234567812345678 -in " +
                              ShellQuote(dir_.File("content")) + " -out " + ShellQuote(dir_.File("sig")));
    EXPECT_EQ(r.exitCode, 0);
    return BytesOf(testsupport::ReadFile(dir_.File("sig")));
  }

  // What Build varies. The order of certs is their order in the message, and named gives the
  // issuer and serial of the signer info; it need not be among certs. The pointers are borrowed
  // and must stay valid until Build returns.
  struct Message {
    std::vector<const MadeCert*> certs;
    const MadeCert* named;
    std::string digestOid = gm::kOidSm3;
    bool attached = true;
    bool berInner = false;  // the [0] around the SignedData with an indefinite length
  };

  // Puts the message together from the inside out, since each DER length depends on what it
  // encloses. The signature is made afresh on each call, over kContent, also when the content is
  // left out of the message.
  Bytes Build(const Message& m) {
    // One encoding serves both the set of digest algorithms and the signer info, so the two never
    // disagree and a refusal cannot come from a mismatch between them.
    const Bytes digest = Seq({OidDer(m.digestOid)});
    Bytes certs;
    for (const MadeCert* c : m.certs) certs = Cat({certs, c->der});
    // A detached message keeps the content type and drops only the [0] with the octets.
    const Bytes content = m.attached ? Seq({OidDer("1.2.156.10197.6.1.4.2.1"), Tlv(0xA0, Tlv(0x04, BytesOf(kContent)))})
                                     : Seq({OidDer("1.2.156.10197.6.1.4.2.1")});
    const Bytes signerInfo = Seq({Tlv(0x02, {0x01}), IssuerAndSerial(*m.named), digest,
                                  Seq({OidDer("1.2.156.10197.1.301.1")}), Tlv(0x04, ToolSignature())});
    const Bytes signData =
        Seq({Tlv(0x02, {0x01}), Tlv(0x31, digest), content, Tlv(0xA0, certs), Tlv(0x31, signerInfo)});
    // 0x80 in place of a length means that the value runs to the two zero octets at its end.
    // Everything inside keeps its DER lengths.
    const Bytes explicitSign =
        m.berInner ? Cat({{0xA0, 0x80}, signData, {0x00, 0x00}}) : Tlv(0xA0, signData);
    return Seq({OidDer("1.2.156.10197.6.1.4.2.2"), explicitSign});
  }

  testsupport::TempDir dir_;
  MadeCert ca_, signer_, stranger_;
};

// Each case goes to the attached or detached verifier by its own flag. The cases with the CA first
// fail for a verifier that simply takes the first certificate carried.
TEST_F(SignedDataPeers, TheSignerIsTheCertificateItsInfoNames) {
  struct Case {
    const char* name;
    Message message;
    int result;
    int code;
  } cases[] = {
      {"SignerOnly", {{&signer_}, &signer_}, 0, 0},
      {"CaCertificateFirst", {{&ca_, &signer_}, &signer_}, 0, 0},
      {"CaCertificateFirstDetached", {{&ca_, &signer_}, &signer_, gm::kOidSm3, false}, 0, 0},
      {"NamesACertificateNotCarried", {{&ca_, &signer_}, &stranger_}, -1, err::kParseSm2P7},
      {"NamesTheCa", {{&ca_, &signer_}, &ca_}, -1, err::kVerify},  // whose key did not sign
      {"DeclaresSha256", {{&signer_}, &signer_, gm::kOidSha256}, -1, err::kVerify},
      {"DeclaresMd5", {{&signer_}, &signer_, kMd5}, -1, err::kVerify},
      {"DeclaresSha256Detached", {{&signer_}, &signer_, gm::kOidSha256, false}, -1, err::kVerify},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes der = Build(c.message);
    testsupport::WriteFile(dir_.File("msg.der"), std::string(der.begin(), der.end()));
    // OpenSSL must be able to walk the hand-made structure; otherwise a refusal below could come
    // from a slip in Build and prove nothing.
    EXPECT_EQ(testsupport::Run("openssl asn1parse -inform DER -in " + dir_.File("msg.der") + " >/dev/null").exitCode,
              0);
    CertRecord rec;
    // The pattern makes an untouched record recognisable: four octets of 0x5A read as the certType
    // 0x5A5A5A5A checked on failure.
    std::memset(&rec, 0x5A, sizeof rec);
    // No case expects -7, so a success has to write 0 itself.
    g_lastError = -7;
    const int result = c.message.attached ? SM2VerifyAttachSign(B64(der).c_str(), &rec)
                                          : SM2VerifyDetachSign(B64(der).c_str(), kContent.c_str(), &rec);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(g_lastError, c.code);
    if (c.result == 0) {
      EXPECT_EQ(std::string(rec.strCertDN), testsupport::Gbk("签名人"));
      EXPECT_EQ(std::string(rec.strIssuerDN), testsupport::Gbk("外部根"));
      // The serial octets 02 77 come out as hexadecimal digits with the leading zero kept.
      EXPECT_EQ(std::string(rec.strCertSN), "0277");
      EXPECT_EQ(std::string(rec.strCertBase64), signer_.Base64());
    } else {
      EXPECT_EQ(rec.certType, 0x5A5A5A5A);  // not filled
    }
  }
}

// Starts from a message that verifies and changes only what surrounds it, so each refusal is due
// to the form and not to the signature.
TEST_F(SignedDataPeers, OnlyOneDerMessageIsTaken) {
  const Bytes good = Build({{&signer_}, &signer_});
  ASSERT_EQ(SM2VerifyAttachSign(B64(good).c_str(), nullptr), -1);  // no record to fill
  CertRecord rec{};
  ASSERT_EQ(SM2VerifyAttachSign(B64(good).c_str(), &rec), 0);
  // 0x82 says that two length octets follow, so the header is tag, 0x82 and two octets: four in
  // all. The copy below skips exactly these four and would cut wrongly with any other length form.
  ASSERT_EQ(good[1], 0x82);  // the outer length in two octets
  Bytes indefinite = {0x30, 0x80};
  indefinite.insert(indefinite.end(), good.begin() + 4, good.end());
  indefinite.insert(indefinite.end(), {0x00, 0x00});
  struct Case {
    const char* name;
    std::string text;
  } cases[] = {
      {"BytesAfterIt", B64(Cat({good, BytesOf("JUNK")}))},
      {"TheMessageTwice", B64(Cat({good, good}))},
      {"TheTextFourTimes", B64(good) + B64(good) + B64(good) + B64(good)},
      {"IndefiniteOuterLength", B64(indefinite)},
      {"IndefiniteInnerLength", B64(Build({{&signer_}, &signer_, gm::kOidSm3, true, true}))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_lastError = 0;
    EXPECT_EQ(SM2VerifyAttachSign(c.text.c_str(), &rec), -1);
    EXPECT_EQ(g_lastError, err::kParseSm2P7);
    // These messages carry their content, yet the detached verifier too must stop at parsing,
    // before it compares any content or signature.
    EXPECT_EQ(SM2VerifyDetachSign(c.text.c_str(), kContent.c_str(), &rec), -1);
    EXPECT_EQ(g_lastError, err::kParseSm2P7);
  }
}

}  // namespace
