/*
 * Runs the RSA envelope functions against the openssl command line in both directions: what they
 * write openssl opens, and what openssl writes they open. The fixture makes two identities once,
 * and puts only the recipient into the store before each test. Strings travel as one Base64
 * envelope; files are cut into chunks, each a Base64 envelope of its own, followed by an 8-byte
 * length field and, in the signed form, a 44-character digest. Failures are read from g_lastError,
 * which a later success need not clear, so tests reset it where an older code could mislead.
 */
#include <gtest/gtest.h>

#include "frame/last_error.h"
#include "keysign.h"
#include "rsa/chunked_envelope_file.h"
#include "support/rsa_store.h"

namespace {

using namespace testsupport;

// The identities are shared by the whole suite, while the store and the working folder are new for
// each test. An envelope for other_ cannot be opened unless a test imports that identity itself.
class RsaEnvelopes : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    me_ = new RsaIdentity("Recipient", {0x11});
    other_ = new RsaIdentity("Elsewhere", {0x22});
  }
  static void TearDownTestSuite() {
    delete me_;
    delete other_;
  }
  void SetUp() override {
    store_.Import(*me_);
    g_lastError = 0;
  }
  // The chunk size set by a test outlives the fixture object, so it is put back here even when the
  // test stopped at a failed assertion.
  void TearDown() override { rsa::testing::SetChunkSize(0); }

  std::string OpensslDecrypt(const std::string& der) {
    WriteFile(dir_.File("env.der"), der);
    // Single DES needs OpenSSL's legacy provider, and naming one provider stops the default one
    // from loading by itself, so both are named. With -binary the content comes out without
    // line-end conversion.
    return OpensslOk("openssl cms -decrypt -provider legacy -provider default -binary -inform DER -in " +
                     ShellQuote(dir_.File("env.der")) + " -recip " + ShellQuote(me_->certPem) + " -inkey " +
                     ShellQuote(me_->keyPem));
  }
  std::string File(const std::string& name) { return dir_.File(name); }

  static RsaIdentity* me_;
  static RsaIdentity* other_;
  RsaStoreHome store_;
  TempDir dir_;
};
RsaIdentity* RsaEnvelopes::me_ = nullptr;
RsaIdentity* RsaEnvelopes::other_ = nullptr;

TEST_F(RsaEnvelopes, TextEnvelopesAgainstOpenssl) {
  const std::string cert = me_->made.Base64();
  for (const char* setting : {"DESCBC", "DES3CBC", "descbc"}) {
    SetAlgorithm("SHA1RSA", setting);
    CString env;
    EncryptEnvelop("envelope text", cert.c_str(), env);
    const std::string der = FromBase64Text(env.str());
    EXPECT_EQ(OpensslDecrypt(der), "envelope text");
    WriteFile(File("e.der"), der);
    // The setting is matched by exact case: "descbc" is not taken for "DESCBC" and gives triple
    // DES, like "DES3CBC".
    const bool des = std::string(setting) == "DESCBC";
    EXPECT_NE(OpensslOk("openssl asn1parse -inform DER -in " + ShellQuote(File("e.der")))
                  .find(des ? ":des-cbc" : ":des-ede3-cbc"),
              std::string::npos)
        << setting;
    CString plain;
    DecryptEnvelop(env, plain);
    EXPECT_EQ(plain.str(), "envelope text");
  }
  // The explicit 9 counts 4 + 1 + 4 bytes; without it the string would end at the NUL and the cut
  // on reading would go untested.
  WriteFile(File("in"), std::string("peer\0tail", 9));
  const std::string peer = OpensslOk("openssl cms -encrypt -binary -des3 -outform DER -in " + ShellQuote(File("in")) +
                                     " " + ShellQuote(me_->certPem));
  CString plain;
  DecryptEnvelop(Base64Text(peer).c_str(), plain);
  EXPECT_EQ(plain.str(), "peer");  // up to the first NUL

  CString env = "untouched";
  // "AAAA" is valid Base64 but decodes to three zero bytes, which are no certificate.
  EncryptEnvelop("x", "AAAA", env);
  EXPECT_EQ(g_lastError, -10101009);
  const std::string foreign = other_->made.Base64();
  // Encrypting needs only the recipient's certificate, so this works for a stranger; it is the
  // opening that fails, for want of the private key.
  EncryptEnvelop("x", foreign.c_str(), env);
  DecryptEnvelop(env, plain);
  EXPECT_EQ(g_lastError, -10101003);  // not for a key of the store
}

TEST_F(RsaEnvelopes, SignedEnvelopesAgainstOpenssl) {
  CertRecord rec = RecordOf(*me_);
  const std::string cert = me_->made.Base64();
  CString env;
  CreateSignedEnvelop("", "signed and enveloped", cert.c_str(), &rec, env);
  ASSERT_FALSE(env.IsEmpty());
  // The signature lies inside the envelope: the outer layer is taken off with the recipient's key,
  // and the file left is a signed message. -noverify skips the check of the signer's certificate,
  // not that of the signature.
  WriteFile(File("inner.der"), OpensslDecrypt(FromBase64Text(env.str())));
  EXPECT_EQ(OpensslOk("openssl cms -verify -noverify -binary -inform DER -in " + ShellQuote(File("inner.der")) +
                      " 2>/dev/null"),
            "signed and enveloped");
  CString plain;
  VerifySignedEnvelop(env, plain);
  EXPECT_EQ(plain.str(), "signed and enveloped");

  // A signer only in another physical store: the system provider sees it,
  // the registry provider of the file form does not.
  store_.Import(*other_, "SmartCard");
  CertRecord otherRec = RecordOf(*other_);
  CString out;
  CreateSignedEnvelop("", "x", cert.c_str(), &otherRec, out);
  EXPECT_FALSE(out.IsEmpty());
  WriteFile(File("in"), "x");
  CreateSignedEnvelopEx("", File("in").c_str(), cert.c_str(), File("out").c_str(), &otherRec, out);
  EXPECT_EQ(g_lastError, -10101018);
}

TEST_F(RsaEnvelopes, PeerFormsOpen) {
  // Here the recipient is named by key identifier instead of issuer and serial number, and the
  // content ciphers are AES, chosen by openssl.
  RsaIdentity byKeyId("Key Id Recipient", {0x44}, true);
  store_.Import(byKeyId);
  WriteFile(File("in"), "peer form");
  const std::string recipient = " -keyid " + ShellQuote(byKeyId.certPem);
  const std::string env = OpensslOk("openssl cms -encrypt -binary -aes256 -outform DER -in " + ShellQuote(File("in")) +
                                    recipient);
  CString plain;
  DecryptEnvelop(Base64Text(env).c_str(), plain);
  EXPECT_EQ(plain.str(), "peer form");
  CString untouched = "untouched";
  // Two envelopes end to end are refused as a whole; the first is not opened on its own, and the
  // output string keeps its old value.
  DecryptEnvelop(Base64Text(env + env).c_str(), untouched);
  EXPECT_EQ(g_lastError, -10101003);
  EXPECT_EQ(untouched.str(), "untouched");

  // Signed with SHA-256 by key identifier, then enveloped with AES-128.
  WriteFile(File("signed.der"), OpensslOk("openssl cms -sign -binary -nodetach -md sha256 -outform DER -keyid -signer " +
                                          ShellQuote(byKeyId.certPem) + " -inkey " + ShellQuote(byKeyId.keyPem) +
                                          " -in " + ShellQuote(File("in"))));
  const std::string signedEnv = OpensslOk("openssl cms -encrypt -binary -aes128 -outform DER -in " +
                                          ShellQuote(File("signed.der")) + recipient);
  CString opened;
  VerifySignedEnvelop(Base64Text(signedEnv).c_str(), opened);
  EXPECT_EQ(opened.str(), "peer form");
}

// Block count and length field of a chunked file.
struct Trailer {
  // The length of a full block in decimal digits, filled up to 8 bytes.
  std::string field;
  std::string blocks;
};
// The trailer argument is the number of bytes after the last block. The file must be at least that
// long, or the subtraction wraps and substr throws.
Trailer Split(const std::string& file, size_t trailer) {
  return {file.substr(file.size() - trailer, 8), file.substr(0, file.size() - trailer)};
}

TEST_F(RsaEnvelopes, ChunkBoundaries) {
  rsa::testing::SetChunkSize(1000);
  const std::string cert = me_->made.Base64();
  // The sizes lie on both sides of the 1000-byte chunk: 1000 bytes make one block, 1001 make two,
  // 3500 make four with a last one of 500, and 0 make none.
  for (size_t size : {size_t{0}, size_t{1}, size_t{999}, size_t{1000}, size_t{1001}, size_t{3500}}) {
    std::string data(size, '\0');
    // The pattern depends on position and size, so swapped blocks or a plain file left by the
    // previous round cannot pass for the right data.
    for (size_t i = 0; i < size; ++i) data[i] = static_cast<char>(i * 7 + size);
    WriteFile(File("in"), data);
    CString out;
    EncryptEnvelopEx(File("in").c_str(), cert.c_str(), File("env").c_str(), out);
    EXPECT_EQ(g_lastError, 0);
    const std::string env = ReadFile(File("env"));
    const Trailer t = Split(env, 8);
    const size_t length = std::strtoul(t.field.c_str(), nullptr, 10);
    // Whatever the digits leave of the 8 bytes must be NUL.
    EXPECT_EQ(t.field.substr(std::to_string(length).size()), std::string(8 - std::to_string(length).size(), '\0'));
    // Division rounds up because the last block may be shorter than the length field says. An
    // empty input has a length of 0, which must not be divided by.
    const size_t blocks = length ? (t.blocks.size() + length - 1) / length : 0;
    EXPECT_EQ(blocks, (size + 999) / 1000) << size;
    if (size > 0) {
      // The first block is decoded and opened alone, which shows that each chunk is a complete
      // envelope and not a slice of a larger one.
      EXPECT_EQ(OpensslDecrypt(FromBase64Text(t.blocks.substr(0, length))), data.substr(0, 1000));
    }

    EXPECT_EQ(DecryptEnvelopEx(File("env").c_str(), File("plain").c_str()), 0) << size;
    EXPECT_EQ(ReadFile(File("plain")), data);

    // The text form, saved by the caller, appends after what the string held.
    CString text = "held";
    // An empty output path selects the text form, which goes into the string instead of a file.
    EncryptEnvelopEx(File("in").c_str(), cert.c_str(), "", text);
    ASSERT_EQ(text.str().substr(0, 4), "held");
    WriteFile(File("text"), text.str().substr(4));
    // The text form fills its length field with spaces where the file has NULs, so the last
    // character is a space unless the length takes all 8 digits. The reader accepts both fillings.
    EXPECT_EQ(text.str().back() == ' ', std::to_string(length).size() < 8);
    EXPECT_EQ(DecryptEnvelopEx(File("text").c_str(), File("plain2").c_str()), 0) << size;
    EXPECT_EQ(ReadFile(File("plain2")), data);
  }
}

TEST_F(RsaEnvelopes, SignedChunkedFileTrailerAndCheckFile) {
  rsa::testing::SetChunkSize(700);
  CertRecord rec = RecordOf(*me_);
  const std::string cert = me_->made.Base64();
  const std::string data(2000, 'q');
  WriteFile(File("in"), data);
  CString out = "untouched";
  CreateSignedEnvelopEx("", File("in").c_str(), cert.c_str(), File("env").c_str(), &rec, out);
  EXPECT_EQ(g_lastError, 0);
  EXPECT_EQ(out.str(), "untouched");
  const std::string f = ShellQuote(File("env"));
  // The last 52 bytes are the 8 of the length field and 44 of Base64 for a 32-byte SHA-256. The
  // digest covers the Base64 text of the blocks, not the length field or the plain data.
  EXPECT_EQ(OpensslOk("head -c -52 " + f + " | openssl dgst -sha256 -binary | base64 -w0"),
            OpensslOk("tail -c 44 " + f));
  EXPECT_EQ(CheckFile(File("env").c_str()), 0);
  EXPECT_EQ(VerifySignedEnvelopEx(File("env").c_str(), File("plain").c_str()), 0);
  EXPECT_EQ(ReadFile(File("plain")), data);

  std::string env = ReadFile(File("env"));
  std::string changed = env;
  // Swapping one letter for another keeps the Base64 valid, so it is the digest that catches the
  // change. -2 means a digest that differs; -1, further down, a file that could not be checked.
  changed[10] = changed[10] == 'A' ? 'B' : 'A';
  WriteFile(File("changed"), changed);
  g_lastError = 0;
  EXPECT_EQ(CheckFile(File("changed").c_str()), -2);
  EXPECT_EQ(g_lastError, -10101025);
  changed = env;
  // Three from the end is still a digit of the digest: 32 bytes encode to 43 characters and one
  // "=".
  changed[env.size() - 3] = changed[env.size() - 3] == 'A' ? 'B' : 'A';
  WriteFile(File("changed"), changed);
  EXPECT_EQ(CheckFile(File("changed").c_str()), -2);

  // Without the digest the reader still opens it; CheckFile cannot check.
  WriteFile(File("short"), env.substr(0, env.size() - 44));
  EXPECT_EQ(VerifySignedEnvelopEx(File("short").c_str(), File("plain2").c_str()), 0);
  EXPECT_EQ(ReadFile(File("plain2")), data);
  EXPECT_EQ(CheckFile(File("short").c_str()), -1);
  EXPECT_EQ(CheckFile(File("missing").c_str()), -1);

  // The empty input: a length field of 0 alone, as there is no digest of no blocks.
  WriteFile(File("empty"), "");
  CreateSignedEnvelopEx("", File("empty").c_str(), cert.c_str(), File("env0").c_str(), &rec, out);
  EXPECT_EQ(g_lastError, 0);
  EXPECT_EQ(ReadFile(File("env0")), std::string("0\0\0\0\0\0\0\0", 8));
  EXPECT_EQ(CheckFile(File("env0").c_str()), -1);
  // CheckFile gives -1 for this file, yet opening it succeeds and writes an empty plain file.
  EXPECT_EQ(VerifySignedEnvelopEx(File("env0").c_str(), File("plain0").c_str()), 0);
  EXPECT_EQ(ReadFile(File("plain0")), "");

  // The text form.
  CString text;
  CreateSignedEnvelopEx("", File("in").c_str(), cert.c_str(), "", &rec, text);
  WriteFile(File("text"), text.str());
  EXPECT_EQ(VerifySignedEnvelopEx(File("text").c_str(), File("plain3").c_str()), 0);
  EXPECT_EQ(ReadFile(File("plain3")), data);
}

TEST_F(RsaEnvelopes, BrokenFilesFailCleanly) {
  rsa::testing::SetChunkSize(500);
  const std::string cert = me_->made.Base64();
  WriteFile(File("in"), std::string(1400, 'z'));
  CString out;
  EncryptEnvelopEx(File("in").c_str(), cert.c_str(), File("env").c_str(), out);
  const std::string env = ReadFile(File("env"));
  const std::string blocks = env.substr(0, env.size() - 8);
  const std::string length = env.substr(env.size() - 8);

  // In each case the trailer gives no usable block length, because it is zero, not a number,
  // negative, or not there at all. All three readers answer -1.
  const struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"zero length", blocks + std::string(8, '\0')},
      {"garbage length", blocks + "abcdefgh"},
      {"negative length", blocks + "-5" + std::string(6, '\0')},
      {"shorter than the trailer", "12"},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    WriteFile(File("bad"), c.bytes);
    g_lastError = 0;
    EXPECT_EQ(DecryptEnvelopEx(File("bad").c_str(), File("plain").c_str()), -1) << c.name;
    EXPECT_EQ(g_lastError, -10101025) << c.name;
    EXPECT_EQ(VerifySignedEnvelopEx(File("bad").c_str(), File("plain").c_str()), -1) << c.name;
    EXPECT_EQ(CheckFile(File("bad").c_str()), -1) << c.name;
  }

  // A broken third block leaves the first two opened.
  const size_t l = std::strtoul(length.c_str(), nullptr, 10);
  // 1400 bytes in chunks of 500 make blocks of 500, 500 and 400, so the third starts at 2 * l. "!"
  // is outside the Base64 alphabet, so that block cannot be decoded.
  std::string third = env;
  third[2 * l + 100] = third[2 * l + 100] == 'A' ? 'B' : 'A';
  third[2 * l + 101] = '!';
  WriteFile(File("third"), third);
  EXPECT_EQ(DecryptEnvelopEx(File("third").c_str(), File("plain").c_str()), -1);
  // Blocks are written as they are opened, so a return of -1 can leave a partial file behind, here
  // 2 * 500 bytes. Callers have to go by the return value, not by the file being there.
  EXPECT_EQ(ReadFile(File("plain")), std::string(1000, 'z'));

  // The same file in and out is refused and left as it was.
  EXPECT_EQ(DecryptEnvelopEx(File("env").c_str(), File("env").c_str()), -1);
  EXPECT_EQ(g_lastError, -10101025);
  // Encrypting onto its own input is refused too; the two reads below show that neither file was
  // cut short before the refusal.
  EncryptEnvelopEx(File("in").c_str(), cert.c_str(), File("in").c_str(), out);
  EXPECT_EQ(g_lastError, -10101025);
  EXPECT_EQ(ReadFile(File("in")), std::string(1400, 'z'));
  EXPECT_EQ(ReadFile(File("env")), env);

  // A success of DecryptEnvelopEx keeps an older code.
  g_lastError = -10101022;
  EXPECT_EQ(DecryptEnvelopEx(File("env").c_str(), File("plain").c_str()), 0);
  EXPECT_EQ(g_lastError, -10101022);
}

}  // namespace
