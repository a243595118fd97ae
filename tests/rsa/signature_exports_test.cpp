/*
 * Checks RSA signing and verification with the openssl command line as an independent peer:
 * signatures made here are read by openssl, and openssl's are read here. Detached and attached CMS
 * messages, raw signatures and the forms that work on files all pass through the same fixture,
 * which imports one of two generated identities into a fresh store. Failures show twice, as a
 * return value of -1 or an untouched output and as a code in g_lastError. That global outlives a
 * call, and attached content is also left in a global, so the order of calls inside a test
 * matters.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "frame/last_error.h"
#include "keysign.h"
#include "platform/cryptoapi/crypt_provider.h"
#include "platform/cryptoapi/key_containers.h"
#include "rsa/attached_content.h"
#include "support/rsa_store.h"
#include "support/store_fixture.h"

namespace {

using namespace testsupport;

// gtest builds a new fixture object per test, so the store and the directory start fresh each
// time, while the static identities are shared by the whole suite. Tests may change the store and
// the files freely, but must leave the identities as they are.
class RsaSignatures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // 0x9A has its top bit set, so a DER INTEGER needs the leading 0x00 to stay positive. That
    // byte is expected to survive into the record, as "009A05".
    signer_ = new RsaIdentity("张三 Signer", {0x00, 0x9A, 0x05});
    // SetUp does not import this one, so its certificate can be named in a record while the store
    // has no match for it. SignerLookupFailures depends on that.
    stranger_ = new RsaIdentity("Stranger");
  }
  static void TearDownTestSuite() {
    delete signer_;
    delete stranger_;
  }
  void SetUp() override {
    store_.Import(*signer_);
    // The code is global and would otherwise carry over from the test that ran before.
    g_lastError = 0;
  }
  // Returns the content that openssl prints after a successful check, so comparing the result with
  // the input proves both the signature and the signed bytes. Pass null for an attached signature,
  // which carries its content. -noverify skips the certificate chain, since the signers are
  // self-signed, and -binary prevents line-end conversion.
  std::string VerifyWithOpenssl(const std::string& sigB64, const std::string* content) {
    WriteFile(dir_.File("sig.der"), FromBase64Text(sigB64));
    std::string cmd = "openssl cms -verify -noverify -binary -inform DER -in " + ShellQuote(dir_.File("sig.der"));
    if (content) {
      WriteFile(dir_.File("content"), *content);
      cmd += " -content " + ShellQuote(dir_.File("content"));
    }
    // openssl reports its verdict on stderr; dropping it leaves the bare content.
    return OpensslOk(cmd + " 2>/dev/null");
  }
  // Gives a text dump in which algorithm names follow a colon, so a search for ":sha1" shows which
  // digest the message names.
  std::string Asn1(const std::string& sigB64) {
    WriteFile(dir_.File("any.der"), FromBase64Text(sigB64));
    return OpensslOk("openssl asn1parse -inform DER -in " + ShellQuote(dir_.File("any.der")));
  }

  static RsaIdentity* signer_;
  static RsaIdentity* stranger_;
  RsaStoreHome store_;
  TempDir dir_;
};
RsaIdentity* RsaSignatures::signer_ = nullptr;
RsaIdentity* RsaSignatures::stranger_ = nullptr;

TEST_F(RsaSignatures, DetachedAndAttachedVerifyWithOpensslAndHere) {
  const std::string text = "签名的文字";
  CertRecord rec = RecordOf(*signer_);
  const CertRecord before = rec;
  CString detached, attached;
  // With an empty selector the signer is found through the certificate held in the record.
  DetachSign("", text.c_str(), &rec, detached);
  AttachSign("", text.c_str(), &rec, attached);
  ASSERT_FALSE(detached.IsEmpty());
  EXPECT_EQ(0, std::memcmp(&rec, &before, sizeof rec));  // an empty selector leaves the record
  EXPECT_EQ(VerifyWithOpenssl(detached.str(), &text), text);
  EXPECT_EQ(VerifyWithOpenssl(attached.str(), nullptr), text);
  // No SetAlgorithm call comes first in this test, so these two lines pin SHA-1 as the digest in
  // use.
  EXPECT_EQ(Asn1(detached.str()).find(":md5"), std::string::npos);
  EXPECT_NE(Asn1(detached.str()).find(":sha1"), std::string::npos);

  CertRecord who{};
  EXPECT_EQ(VerifyDetachedSign(detached, text.c_str(), &who), 0);
  // Record texts are GBK while this source is UTF-8, hence the conversion. The issuer equals the
  // subject because the certificate is self-signed.
  EXPECT_EQ(std::string(who.strCertDN), Gbk("张三 Signer"));
  EXPECT_EQ(std::string(who.strIssuerDN), Gbk("张三 Signer"));
  EXPECT_EQ(std::string(who.strCertSN), "009A05");
  EXPECT_EQ(std::string(who.strValidFrom), Gbk("2023年5月8日"));  // 16:00 UTC is the next day here
  EXPECT_EQ(std::string(who.strCertBase64), signer_->made.Base64());
  EXPECT_EQ(who.certType, 2);
  EXPECT_EQ(who.certAlg, 1);
  EXPECT_EQ(std::string(who.strDevKeyID), "");

  // A successful check leaves the content in g_attachedSignContent, so the source has to be
  // fetched after this call and before another attached check replaces it.
  EXPECT_EQ(VerifyAttachedSign(attached, &who), 0);
  CString source;
  GetAttachedSignSource(source);
  EXPECT_EQ(source.str(), text);
  EXPECT_EQ(VerifyDetachedSign(detached, "other text", &who), -1);
  EXPECT_EQ(g_lastError, -10101020);
}

TEST_F(RsaSignatures, OpensslSignaturesVerifyHere) {
  const std::string text = "peer text";
  WriteFile(dir_.File("in"), text);
  // -noattr drops the signed attributes, so the signature covers the content digest directly. The
  // next test keeps them, and there the signature covers the attributes, which in turn hold the
  // digest. Without -nodetach the message omits its content.
  const std::string base = "openssl cms -sign -binary -noattr -nosmimecap -md sha1 -outform DER -signer " +
                           ShellQuote(signer_->certPem) + " -inkey " + ShellQuote(signer_->keyPem) + " -in " +
                           ShellQuote(dir_.File("in"));
  const std::string detached = Base64Text(OpensslOk(base));
  const std::string attached = Base64Text(OpensslOk(base + " -nodetach"));
  CertRecord who{};
  EXPECT_EQ(VerifyDetachedSign(detached.c_str(), text.c_str(), &who), 0);
  EXPECT_EQ(VerifyAttachedSign(attached.c_str(), &who), 0);
  CString source;
  GetAttachedSignSource(source);
  EXPECT_EQ(source.str(), text);
}

TEST_F(RsaSignatures, PeerFormsVerifyAndTrailingBytesAreRefused) {
  // -keyid names the signer by subject key identifier instead of issuer and serial, so the
  // verifier has to match the certificate by that extension. This identity is not imported: its
  // certificate comes from the message itself.
  RsaIdentity byKeyId("Key Id Signer", {0x5C}, true);
  const std::string text = "peer text in CMS";
  WriteFile(dir_.File("in"), text);
  const std::string base = "openssl cms -sign -binary -nosmimecap -outform DER -keyid -signer " +
                           ShellQuote(byKeyId.certPem) + " -inkey " + ShellQuote(byKeyId.keyPem) + " -in " +
                           ShellQuote(dir_.File("in"));
  // SHA-384 and SHA-512 are not selected through SetAlgorithm here, so the verifier has to take
  // the digest from the message.
  const std::string detached = OpensslOk(base + " -md sha384");
  const std::string attached = OpensslOk(base + " -md sha512 -nodetach");
  CertRecord who{};
  EXPECT_EQ(VerifyDetachedSign(Base64Text(detached).c_str(), text.c_str(), &who), 0);
  EXPECT_EQ(std::string(who.strCertSN), "5C");
  EXPECT_EQ(VerifyAttachedSign(Base64Text(attached).c_str(), &who), 0);
  CString source;
  GetAttachedSignSource(source);
  EXPECT_EQ(source.str(), text);

  const std::string once = Base64Text(attached);
  // The extra data sits in a different place each time: four stray bytes behind the DER, whole
  // further messages behind the DER, and complete base64 texts joined end to end. A decoder that
  // stops after the first message would accept them.
  const std::string refused[] = {
      Base64Text(attached + "JUNK"),
      Base64Text(attached + attached + attached + attached),
      once + once + once + once,
  };
  for (const std::string& sig : refused) {
    CertRecord untouched{};
    EXPECT_EQ(VerifyAttachedSign(sig.c_str(), &untouched), -1);
    // A refused signature must not fill the record, even though the first message inside is well
    // formed.
    EXPECT_EQ(std::string(untouched.strCertSN), "");
    EXPECT_EQ(VerifyDetachedSign(Base64Text(detached + "JUNK").c_str(), text.c_str(), &untouched), -1);
  }
}

TEST_F(RsaSignatures, RenewedCertificateSignsWithItself) {
  // Two certificates of one key in "MY", the older first; a third of the
  // same key that the store does not hold.
  CertSpec spec;
  spec.key = KeyKind::Rsa2048;
  spec.subject = {{"CN", "Renewed"}};
  const MadeCert older = MakeCert(spec);
  spec.serial = {0x02};
  // Passing the older key makes a second certificate for the same key pair, so the key alone
  // cannot tell which certificate was meant.
  const MadeCert renewed = MakeCert(spec, nullptr, older.keyPem);
  spec.serial = {0x03};
  const MadeCert elsewhere = MakeCert(spec, nullptr, older.keyPem);
  for (const MadeCert* cert : {&older, &renewed}) {
    StoredCertSpec stored;
    stored.container = "Renewed" + std::to_string(cert->der.back());
    AddStoreCert(*cert, stored);
  }
  // A record whose certificate is in the store signs with exactly that one: 02 for the renewed, 01
  // for the older. Serial 03 is not stored, so the choice falls back to the first stored
  // certificate with the same key, which is 01.
  const struct {
    const MadeCert* record;
    const char* signerSerial;
  } cases[] = {{&renewed, "02"}, {&older, "01"}, {&elsewhere, "01"}};
  for (const auto& c : cases) {
    CertRecord rec{}, who{};
    const std::string b64 = c.record->Base64();
    std::memcpy(rec.strCertBase64, b64.c_str(), b64.size() + 1);
    CString sig;
    AttachSign("", "renewed", &rec, sig);
    ASSERT_EQ(VerifyAttachedSign(sig, &who), 0) << c.signerSerial;
    EXPECT_EQ(std::string(who.strCertSN), c.signerSerial);
    CString raw;
    // A raw signature carries no certificate. It verifies against the record's own certificate in
    // all three cases because they share one public key.
    Sign("", "renewed", &rec, raw);
    EXPECT_EQ(VerifySign(raw, "renewed", b64.c_str()), 0);
  }
}

TEST_F(RsaSignatures, AttachedContentRules) {
  CertRecord rec = RecordOf(*signer_), who{};
  CString empty, withNul;
  AttachSign("", "", &rec, empty);
  ASSERT_FALSE(empty.IsEmpty());  // empty content is signed
  // Planted so that the check below proves a failed verification clears the old content.
  g_attachedSignContent = "left over";
  EXPECT_EQ(VerifyAttachedSign(empty, &who), -1);
  EXPECT_EQ(g_lastError, -10101003);
  EXPECT_EQ(g_attachedSignContent.str(), "");

  // The length is explicit because a plain C string would end at the NUL: 6 + 1 + 5 = 12 bytes.
  WriteFile(dir_.File("nul"), std::string("before\0after", 12));
  AttachSignEx("", dir_.File("nul").c_str(), &rec, "", withNul);
  EXPECT_EQ(VerifyAttachedSign(withNul, &who), 0);
  // The signature covers all 12 bytes, but the content global ends at the first NUL.
  EXPECT_EQ(g_attachedSignContent.str(), "before");
  WriteFile(dir_.File("sig.txt"), withNul.str());
  g_attachedSignContent = "kept";
  // Unlike the text form, the file form leaves the content global alone.
  EXPECT_EQ(VerifyAttachedSignEx(dir_.File("sig.txt").c_str(), &who), 0);
  EXPECT_EQ(g_attachedSignContent.str(), "kept");
}

TEST_F(RsaSignatures, HashChoice) {
  CertRecord rec = RecordOf(*signer_), who{};
  // Names are matched with case: "MD5RSA" selects MD5 while "md5rsa" does not. That one and
  // "SHA256RSA" both end up as SHA-1 without an error.
  const struct {
    const char* setting;
    const char* asn1;
  } cases[] = {{"MD5RSA", ":md5"}, {"MD2RSA", ":md2"}, {"md5rsa", ":sha1"}, {"SHA256RSA", ":sha1"}};
  for (const auto& c : cases) {
    SetAlgorithm(c.setting, "DES3CBC");
    CString sig;
    DetachSign("", "hash choice", &rec, sig);
    EXPECT_NE(Asn1(sig.str()).find(c.asn1), std::string::npos) << c.setting;
    EXPECT_EQ(VerifyDetachedSign(sig, "hash choice", &who), 0) << c.setting;
  }
}

TEST_F(RsaSignatures, SignerLookupFailures) {
  CertRecord none{}, foreign = RecordOf(*stranger_), broken{};
  // Valid base64 for three zero bytes, which form no certificate. This gives a different code from
  // an empty record or a certificate the store lacks.
  std::strcpy(broken.strCertBase64, "AAAA");
  CString out = "untouched";
  DetachSign("", "x", &none, out);
  EXPECT_EQ(g_lastError, -10101018);
  DetachSign("", "x", &broken, out);
  EXPECT_EQ(g_lastError, -10101009);
  DetachSign("", "x", &foreign, out);
  EXPECT_EQ(g_lastError, -10101018);
  Sign("", "x", &foreign, out);
  EXPECT_EQ(g_lastError, -10101018);
  EXPECT_EQ(out.str(), "untouched");
}

TEST_F(RsaSignatures, FileForms) {
  CertRecord rec = RecordOf(*signer_), who{};
  const std::string data = std::string("file\0data", 9);
  WriteFile(dir_.File("in"), data);
  WriteFile(dir_.File("empty"), "");
  CString out = "untouched";
  // An old code is planted to show that a successful file form resets it to 0. The text form at
  // the end of this test does not.
  g_lastError = -10101020;
  DetachSignEx("", dir_.File("in").c_str(), &rec, dir_.File("sig").c_str(), out);
  EXPECT_EQ(g_lastError, 0);
  // With an output path the signature goes to the file and the string argument is left alone; with
  // an empty path it goes to the string.
  EXPECT_EQ(out.str(), "untouched");
  const std::string sig = ReadFile(dir_.File("sig"));
  EXPECT_EQ(VerifyWithOpenssl(sig, &data), data);
  // The file holds the base64 as one line with no terminating NUL. The explicit length 2 keeps the
  // NUL in the search set.
  EXPECT_EQ(sig.find_first_of(std::string("\n\0", 2)), std::string::npos);

  // The signature comes either as text or as a file name. Giving both or neither is refused with
  // -10101001.
  EXPECT_EQ(VerifyDetachedSignEx("", dir_.File("sig").c_str(), dir_.File("in").c_str(), &who), 0);
  EXPECT_EQ(VerifyDetachedSignEx(sig.c_str(), "", dir_.File("in").c_str(), &who), 0);
  EXPECT_EQ(VerifyDetachedSignEx(sig.c_str(), dir_.File("sig").c_str(), dir_.File("in").c_str(), &who), -1);
  EXPECT_EQ(g_lastError, -10101001);
  EXPECT_EQ(VerifyDetachedSignEx("", "", dir_.File("in").c_str(), &who), -1);
  EXPECT_EQ(g_lastError, -10101001);

  // An empty file is empty data; the same file as output is refused before it is emptied.
  AttachSignEx("", dir_.File("empty").c_str(), &rec, "", out);
  EXPECT_EQ(g_lastError, 0);
  EXPECT_EQ(VerifyWithOpenssl(out.str(), nullptr), "");
  AttachSignEx("", dir_.File("in").c_str(), &rec, dir_.File("in").c_str(), out);
  EXPECT_EQ(g_lastError, -10101025);
  EXPECT_EQ(ReadFile(dir_.File("in")), data);
  AttachSignEx("", dir_.File("in").c_str(), &rec, dir_.File("no/such/dir").c_str(), out);
  // The same code covers an output that cannot be opened, an input that does not exist, and an
  // output path equal to the input.
  EXPECT_EQ(g_lastError, -10101025);
  AttachSignEx("", dir_.File("missing").c_str(), &rec, "", out);
  EXPECT_EQ(g_lastError, -10101025);

  // A text form success keeps an older code.
  DetachSign("", "x", &rec, out);
  EXPECT_EQ(g_lastError, -10101025);
}

TEST_F(RsaSignatures, WholeFileFormsRefuseInputsTooLargeForTheMessages) {
  CertRecord rec = RecordOf(*signer_), who{};
  WriteFile(dir_.File("small"), "small");
  CString sig;
  DetachSign("", "small", &rec, sig);
  // Sparse files: nothing of them is read.
  const struct {
    // 1 << 31 is 2147483648, one more than a signed 32-bit length can hold. The text file is
    // larger because base64 shrinks by a quarter: 3 GiB of it would decode to 2415919104 bytes,
    // still past that limit.
    const char* name;
    uint64_t size;
  } files[] = {{"content", uint64_t{1} << 31}, {"text", uint64_t{3} << 30}};
  for (const auto& f : files) {
    WriteFile(dir_.File(f.name), "");
    std::filesystem::resize_file(dir_.File(f.name), f.size);
  }
  const std::string content = dir_.File("content"), text = dir_.File("text");
  CString out = "untouched";
  for (auto sign : {DetachSignEx, AttachSignEx}) {
    g_lastError = 0;
    sign("", content.c_str(), &rec, dir_.File("out").c_str(), out);
    EXPECT_EQ(g_lastError, -10101040);
    // The size is checked before the output is opened, so a refusal leaves no empty file behind.
    EXPECT_FALSE(std::filesystem::exists(dir_.File("out")));
  }
  EXPECT_EQ(out.str(), "untouched");
  EXPECT_EQ(VerifyAttachedSignEx(text.c_str(), &who), -1);
  EXPECT_EQ(g_lastError, -10101040);
  // The content is small here, so the refusal can come only from the signature file.
  EXPECT_EQ(VerifyDetachedSignEx("", text.c_str(), dir_.File("small").c_str(), &who), -1);
  EXPECT_EQ(g_lastError, -10101040);
}

TEST_F(RsaSignatures, RawSignaturesAreReversedPkcs1) {
  CertRecord rec = RecordOf(*signer_);
  const std::string certB64 = signer_->made.Base64();
  CString sig;
  Sign("", "raw data", &rec, sig);
  ASSERT_FALSE(sig.IsEmpty());
  WriteFile(dir_.File("data"), "raw data");
  std::string peer = OpensslOk("openssl dgst -sha1 -sign " + ShellQuote(signer_->keyPem) + " " +
                               ShellQuote(dir_.File("data")));
  std::string mine = FromBase64Text(sig.str());
  // CryptoAPI gives RSA signatures with the least significant byte first, openssl with the most
  // significant first. PKCS #1 v1.5 signing is deterministic, so after reversal the two must match
  // byte for byte.
  std::reverse(mine.begin(), mine.end());
  EXPECT_EQ(mine, peer);

  // Signing does not create this container; the first raw verification does.
  EXPECT_FALSE(platform::keys::ContainerExists(platform::kDefaultRsaProvider, "MyKeyContainer"));
  EXPECT_EQ(VerifySign(sig, "raw data", certB64.c_str()), 0);
  EXPECT_TRUE(platform::keys::ContainerExists(platform::kDefaultRsaProvider, "MyKeyContainer"));
  EXPECT_EQ(VerifySign(sig, "raw data", certB64.c_str()), 0);  // opens it now
  // The peer's byte order is not accepted as it stands.
  EXPECT_EQ(VerifySign(Base64Text(peer).c_str(), "raw data", certB64.c_str()), -1);
  EXPECT_EQ(g_lastError, -10101020);
  EXPECT_EQ(VerifySign(sig, "raw data", "AAAA"), -1);
  EXPECT_EQ(g_lastError, -10101009);

  SetAlgorithm("MD2RSA", "");
  CString md2;
  SignEx("", dir_.File("data").c_str(), &rec, dir_.File("md2.sig").c_str(), md2);
  EXPECT_EQ(g_lastError, 0);
  EXPECT_EQ(VerifySignEx("", dir_.File("md2.sig").c_str(), dir_.File("data").c_str(), certB64.c_str()), 0);
  // A raw signature does not name its digest, so the verifier uses the current setting. The MD2
  // signature that just passed fails once SHA-1 is set.
  SetAlgorithm("SHA1RSA", "");
  EXPECT_EQ(VerifySignEx("", dir_.File("md2.sig").c_str(), dir_.File("data").c_str(), certB64.c_str()), -1);
  EXPECT_EQ(VerifySignEx(sig, dir_.File("md2.sig").c_str(), dir_.File("data").c_str(), certB64.c_str()), -1);
  EXPECT_EQ(g_lastError, -10101001);
}

// The raw digest follows the hash setting, as the peer's digest of the same name.
TEST_F(RsaSignatures, RawSignatureHashMatchesPeer) {
  CertRecord rec = RecordOf(*signer_);
  WriteFile(dir_.File("data"), "raw hash");
  const struct {
    const char* setting;
    const char* peerDigest;
  } cases[] = {{"MD5RSA", "-md5"}, {"md5rsa", "-sha1"}, {"SHA1RSA", "-sha1"}};
  // The setting stays in place for both calls of a pass, because signing and verifying each read
  // it.
  for (const auto& c : cases) {
    SetAlgorithm(c.setting, "DES3CBC");
    CString sig;
    Sign("", "raw hash", &rec, sig);
    std::string mine = FromBase64Text(sig.str());
    std::reverse(mine.begin(), mine.end());
    EXPECT_EQ(mine, OpensslOk(std::string("openssl dgst ") + c.peerDigest + " -sign " + ShellQuote(signer_->keyPem) +
                              " " + ShellQuote(dir_.File("data"))))
        << c.setting;
    EXPECT_EQ(VerifySign(sig, "raw hash", signer_->made.Base64().c_str()), 0) << c.setting;
  }
}

// The raw verifiers' container: created when missing, never given a key,
// and the codes of a provider that fails.
TEST_F(RsaSignatures, RawVerifyContainer) {
  CertRecord rec = RecordOf(*signer_);
  const std::string certB64 = signer_->made.Base64();
  CString sig;
  Sign("", "container", &rec, sig);
  const std::string provider = platform::kDefaultRsaProvider;
  EXPECT_EQ(VerifySign(sig, "container", certB64.c_str()), 0);
  ASSERT_TRUE(platform::keys::ContainerExists(provider, "MyKeyContainer"));
  // Both key slots are tried, since a container can hold an exchange key and a signature key
  // separately.
  EXPECT_FALSE(platform::keys::LoadKey(provider, "MyKeyContainer", AT_KEYEXCHANGE));
  EXPECT_FALSE(platform::keys::LoadKey(provider, "MyKeyContainer", AT_SIGNATURE));
  ASSERT_TRUE(platform::keys::DeleteContainer(provider, "MyKeyContainer"));
  EXPECT_EQ(VerifySign(sig, "container", certB64.c_str()), 0);
  EXPECT_TRUE(platform::keys::ContainerExists(provider, "MyKeyContainer"));

  platform::testing::SetProviderFault(platform::testing::ProviderFault::AcquireFails);
  EXPECT_EQ(VerifySign(sig, "container", certB64.c_str()), -1);
  // Switched off right after the one call it is meant for, so that later calls meet a working
  // provider.
  platform::testing::SetProviderFault(platform::testing::ProviderFault::None);
  EXPECT_EQ(g_lastError, -10101041);

  // A file where the container's folder would go: it cannot be created.
  ASSERT_TRUE(platform::keys::DeleteContainer(provider, "MyKeyContainer"));
  // The container had to be deleted first to free its path for a plain file. The resulting code
  // differs from the one for a failed acquire.
  WriteFile(platform::keys::ContainerDir(provider, "MyKeyContainer"), "");
  EXPECT_EQ(VerifySign(sig, "container", certB64.c_str()), -1);
  EXPECT_EQ(g_lastError, -10101044);
}

}  // namespace

namespace {

using namespace testsupport;

TEST(RsaSignerChoice, SelectorsGoThroughTheChooser) {
  RsaStoreHome store;
  // The serial bytes 7B 01 are what the selector "7B01" below spells in hex.
  RsaIdentity signer("Chosen One", {0x7B, 0x01});
  store.Import(signer);
  CertRecord rec{};
  std::strcpy(rec.strCertDN, "stale");
  CString sig;
  DetachSign("Chosen One", "chosen", &rec, sig);
  ASSERT_FALSE(sig.IsEmpty()) << g_lastError;
  // The record held no certificate before the call, so this one was put there by the chooser,
  // ready for reuse with an empty selector.
  EXPECT_EQ(std::string(rec.strCertBase64), signer.made.Base64());
  CertRecord who{};
  EXPECT_EQ(VerifyDetachedSign(sig, "chosen", &who), 0);

  CertRecord bySerial{};
  CString raw;
  // The record is empty, so the selector alone has to find the signer.
  Sign("7B01", "chosen", &bySerial, raw);
  ASSERT_FALSE(raw.IsEmpty()) << g_lastError;
  EXPECT_EQ(VerifySign(raw, "chosen", signer.made.Base64().c_str()), 0);

  CertRecord nothing{};
  std::strcpy(nothing.strCertDN, "stale");
  CString out = "untouched";
  DetachSign("Nobody", "x", &nothing, out);
  EXPECT_EQ(g_lastError, -10101018);
  EXPECT_EQ(std::string(nothing.strCertDN), "");  // zero-filled before the choice
  EXPECT_EQ(out.str(), "untouched");
}

}  // namespace
