// GMSM2CreateSignedEnvelop, GMSM2VerifySignedEnvelop and their file forms
// on the demo token: OpenSSL opens and verifies what the keys made, the
// token opens what it made and what OpenSSL made, a changed byte fails,
// and every export ends with no session open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/last_error.h"
#include "frame/settings.h"
#include "keys/skf_session.h"
#include "keysign.h"
#include "resources/resource.h"
#include "sm2/envelope/message_file.h"
#include "sm2/gm/gm_message_texts.h"
#include "sm2/gm/gm_signed_data.h"
#include "sm2/gm/gm_signed_enveloped_data.h"
#include "support/asn1_parse.h"
#include "support/gm_envelope_token.h"
#include "support/gm_messages.h"
#include "support/sm2_keys.h"
#include "support/softskf.h"

namespace {

using testsupport::Bin;
using testsupport::Bytes;
using testsupport::ReadFile;
using testsupport::ShellQuote;
using testsupport::Text;
using testsupport::WriteFile;

// 10 * 1024 * 1024 bytes, the block size of the file forms when no test sets another: a source one
// byte longer gives two messages.
constexpr size_t kChunk = 10485760;

// Adds to the token fixture a signer record, makers of messages from both sides, and the check
// that each export leaves no handle open. Status comes back in g_lastError, so tests set it
// beforehand to a value that the expected outcome must overwrite.
class SignedEnvelope : public testsupport::GMEnvelopeTokenTest {
 protected:
  void SetUp() override {
    // The base goes first, because the signing record is read from the token that it sets up.
    GMEnvelopeTokenTest::SetUp();
    signer_ = token_.SigningRecord();
  }
  void TearDown() override {
    // The setting and the block size are global and would otherwise carry over into the next test.
    g_hashAlgorithm = "SHA1RSA";
    gm::testing::SetMessageFileChunk(0);
    GMEnvelopeTokenTest::TearDown();
  }

  // Answers the next n PIN dialogs (one for each signature and opening).
  void AnswerPins(int n) {
    // Queues the answers ahead of the calls. n has to match the dialogs that will really appear,
    // one for each signature and each opening by the token.
    for (int i = 0; i < n; ++i) AnswerPin();
  }

  // A message of text for a recipient, signed by the token's signing key.
  std::string Create(const std::string& text, const std::string& recipientB64) {
    // The dialog comes up inside the export, so its answer must be waiting before the call.
    AnswerPin();
    CString out;
    // Set to a value other than 0, so that the check below proves the export itself reported
    // success.
    g_lastError = 1;
    GMSM2CreateSignedEnvelop("", text.c_str(), recipientB64.c_str(), &signer_, out);
    EXPECT_EQ(g_lastError, 0);
    EXPECT_EQ(token_.OpenHandles(), 0u) << "no device, application or container left open";
    return out.str();
  }

  // GMSM2VerifySignedEnvelop into a string that held "keep".
  std::string Verify(const std::string& message) {
    // A refused message has to leave the string alone, so callers compare with "keep" to see that
    // nothing was handed out. A PIN answer, where the message needs one, is queued by the caller.
    CString out = "keep";
    GMSM2VerifySignedEnvelop(message.c_str(), out);
    EXPECT_EQ(token_.OpenHandles(), 0u) << "the session closed";
    return out.str();
  }

  // A message for the token's recipient made by OpenSSL: content and a
  // signature over signedText by a key of its own, enciphered under a
  // random key that `openssl pkeyutl` wraps.
  std::string PeerMessage(const std::string& content, const std::string& signedText,
                          const testsupport::MadeCert& signer) {
    // Only the tool and the test's own helpers do the cryptography here, so making the message
    // asks for no PIN. Where signedText differs from content, the result is well formed and opens,
    // but its signature cannot verify.
    WriteFile(dir_.File("peer-signer.key"), signer.keyPem);
    WriteFile(dir_.File("signed"), signedText);
    const Bytes signature = Bin(Openssl("pkeyutl -sign -inkey " + ShellQuote(dir_.File("peer-signer.key")) +
                                        " -rawin -digest sm3 -pkeyopt distid:1234567812345678 -in " +
                                        ShellQuote(dir_.File("signed"))));
    // Sixteen bytes, the key length of SM4.
    const Bytes key = testsupport::RandomBytes(16);
    WriteFile(dir_.File("token-enc.pem"), ReadFile(token_.home.File("demo-ca/user-enc.pem")));
    // The key is wrapped for the certificate in the token's own directory, which must belong to
    // the same key as TokenRecipient() below; otherwise the token would be named as recipient but
    // could not unwrap. CipherBlob turns the tool's ciphertext into the form that the builder
    // takes.
    const Bytes blob = testsupport::CipherBlob(
        Bin(Openssl("pkeyutl -encrypt -certin -inkey " + ShellQuote(dir_.File("token-enc.pem")), Text(key))));
    // Content and signature are enciphered separately under the one key, so each can be deciphered
    // without the other.
    const Bytes encContent = PeerSm4("ecb", key, {}, Bin(content), false);
    const Bytes encSignature = PeerSm4("ecb", key, {}, signature, false);
    const Bytes recipient = testsupport::FromBase64(TokenRecipient());
    CString out;
    EXPECT_EQ(BuildGMSignedAndEnvelopedData(encSignature.data(), static_cast<int>(encSignature.size()), kGMDigestSm3,
                                            signer.der.data(), static_cast<int>(signer.der.size()), encContent.data(),
                                            static_cast<int>(encContent.size()), blob.data(),
                                            static_cast<int>(blob.size()), recipient.data(),
                                            static_cast<int>(recipient.size()), out),
              GmSignedEnvelopeBuild::kOk);
    return out.str();
  }

  // A self-made certificate and key, issued by no authority.
  static testsupport::MadeCert Stranger() {
    // MakeCert gets no issuer here, unlike a certificate made under a CA.
    testsupport::CertSpec spec;
    spec.subject = {{"CN", "self-made signer"}};
    spec.serial = {0x66};
    return testsupport::MakeCert(spec);
  }

  // GMSM2CreateSignedEnvelopEx of a file into a file, for the token.
  void CreateFile(const std::string& in, const std::string& out, int blocks) {
    // Every block is signed on its own, so blocks is also the number of PIN dialogs: 250 bytes in
    // blocks of 100 need 3.
    AnswerPins(blocks);
    // With an output path given, the texts go to the file and the string parameter must stay as it
    // was.
    CString untouched = "keep";
    g_lastError = 1;
    GMSM2CreateSignedEnvelopEx("", in.c_str(), TokenRecipient().c_str(), out.c_str(), &signer_, untouched);
    EXPECT_EQ(g_lastError, 0);
    EXPECT_EQ(untouched.str(), "keep");
    EXPECT_EQ(token_.OpenHandles(), 0u);
  }

  // The message texts of a file, cut where their DER lengths end.
  static std::vector<std::string> Texts(const std::string& all) {
    // The texts stand in the file one after another with no separator, so the length has to come
    // from the DER header at the start of each one.
    std::vector<std::string> texts;
    for (size_t at = 0; at < all.size();) {
      // The head of the text is enough to work out its whole length.
      const auto n = gm::MessageTextLength(all.substr(at, gm::kMessageHeadChars));
      // Stops at a head that gives no length or at a text longer than what is left. The list is
      // then merely shorter, so callers must check its size.
      if (!n || *n > all.size() - at) break;
      texts.push_back(all.substr(at, *n));
      at += *n;
    }
    return texts;
  }

  // Chosen by the record and not by name: the tests pass an empty DN together with this record.
  CertRecord signer_{};
};

// Checks the token's output with an independent reader: OpenSSL opens it with the recipient's key
// and verifies the signature, and its ASN.1 listing must show the expected identifiers.
TEST_F(SignedEnvelope, OpensslOpensAndVerifiesWhatTheKeysMade) {
  const std::string plain = testsupport::Gbk("签名并封装, signed and enveloped");
  // The signer's session and an encryption session left open are replaced
  // and closed.
  ASSERT_EQ(SM2EncryptInit(), 0);
  // Made while the encryption session from above is still open; Create's handle count then shows
  // that this session was closed as well as the export's own.
  const std::string message = Create(plain, recipient_.Base64());
  const PeerOpened opened = PeerOpenSigned(message);
  EXPECT_EQ(opened.key.size(), 16u);
  EXPECT_EQ(Text(opened.plain), plain);
  EXPECT_TRUE(opened.verified);
  // The same text and recipient must not give the same message twice.
  EXPECT_EQ(Create(plain, recipient_.Base64()) == message, false) << "a new key and signature each time";

  const std::vector<testsupport::AsnLine> lines =
      testsupport::AsnParse(testsupport::DerFileOfBase64(message, dir_.File("m.der")));
  std::vector<std::string> texts;
  for (const auto& l : lines) texts.push_back(l.text);
  // Searched for anywhere in the listing, so this shows that each identifier is present, not where
  // it stands.
  for (const char* expected : {"OBJECT :1.2.156.10197.6.1.4.2.4", "OBJECT :1.2.156.10197.6.1.4.2.1",
                               "OBJECT :1.2.156.10197.1.102", "OBJECT :1.2.156.10197.1.301.1", "OBJECT :sm3"}) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), expected), texts.end()) << expected;
  }
}

// The last text has 1001 bytes, which is no multiple of the 16-byte block, and ends in 0xff, a
// byte that must survive as text.
TEST_F(SignedEnvelope, RoundTripsOnTheToken) {
  for (const std::string& plain : {std::string("abc"), testsupport::Gbk("数字信封"), std::string(1000, 'z') + "\xff"}) {
    SCOPED_TRACE(plain.size());
    const std::string message = Create(plain, TokenRecipient());
    // Create has used up its own answer for the signature; this one is for the opening.
    AnswerPin();
    g_lastError = 1;
    EXPECT_EQ(Verify(message), plain);
    EXPECT_EQ(g_lastError, 0);
  }
}

// The hash-algorithm setting SHA1SM2 signs over SHA-1, and the message says
// so: it verifies with the digest it declares.
TEST_F(SignedEnvelope, AMessageSignedOverSha1VerifiesWithSha1) {
  // In force only while the message is made. It is put back before verifying, so the digest can
  // come only from the message and not from the setting.
  g_hashAlgorithm = "SHA1SM2";
  const std::string message = Create("abc", TokenRecipient());
  g_hashAlgorithm = "SHA1RSA";
  CString serial, content, key, cert, signature;
  int declared = 0;
  // The last argument is optional and receives the digest that the message declares.
  ASSERT_EQ(ParseGMSignedAndEnvelopedData(message.c_str(), serial, content, key, cert, signature, &declared),
            GmEnvelopeParse::kOk);
  EXPECT_EQ(declared, kGMDigestSha1);
  AnswerPin();
  EXPECT_EQ(Verify(message), "abc");
  EXPECT_EQ(g_lastError, 0);
}

// Flips one bit of the enciphered content and leaves the DER structure, the wrapped key and the
// signature as they were, so the message still parses and the failure comes later.
TEST_F(SignedEnvelope, OneChangedByteFails) {
  const std::string plain(100, 'p');
  const std::string message = Create(plain, TokenRecipient());
  CString serial, content, key, cert, signature;
  ASSERT_EQ(ParseGMSignedAndEnvelopedData(message.c_str(), serial, content, key, cert, signature),
            GmEnvelopeParse::kOk);
  const std::string der = Text(testsupport::FromBase64(message));
  // The parser gives the enciphered content as Base64; decoded, it can be looked up in the message
  // to learn where its bytes lie.
  const std::string enc = Text(testsupport::FromBase64(content.str()));
  const size_t at = der.find(enc);
  ASSERT_NE(at, std::string::npos);
  const struct {
    const char* what;
    size_t offset;
    // More than one code can be right. The 100 bytes fill six blocks of 16 and leave 4 for the
    // last one, which also holds the padding. A changed last block deciphers to unpredictable
    // bytes: mostly the padding is broken and deciphering fails, but by chance it can look valid,
    // and then the signature fails.
    std::vector<int> codes;
  } cases[] = {
      {"first block: the content changes", 0, {err::kVerify}},
      {"last block: the padding or the content changes", enc.size() - 1, {err::kVerify, err::kDecrypt}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string changed = der;
    changed[at + c.offset] ^= 0x01;
    // The wrapped key is intact, so the PIN is asked in both cases before the damage shows.
    AnswerPin();
    g_lastError = 0;
    EXPECT_EQ(Verify(testsupport::Base64(Bin(changed))), "keep");
    EXPECT_NE(std::find(c.codes.begin(), c.codes.end(), g_lastError), c.codes.end()) << g_lastError;
  }
}

// Documented behaviour: the signer is whoever the carried certificate
// names, checked against no trust anchor.  A message signed with a
// certificate that anyone can make verifies, and the caller learns nothing
// of the signer.
TEST_F(SignedEnvelope, AMessageSignedWithASelfMadeCertificateVerifies) {
  const testsupport::MadeCert stranger = Stranger();
  // One answer for each of the two openings; the signatures come from the tool and need none.
  AnswerPins(2);
  EXPECT_EQ(Verify(PeerMessage("pay 100", "pay 100", stranger)), "pay 100");
  EXPECT_EQ(g_lastError, 0);
  // The same certificate over other content does not.
  g_lastError = 0;
  // The content opens correctly, but the signature covers "pay 1" and not "pay 100", so no content
  // is handed out.
  EXPECT_EQ(Verify(PeerMessage("pay 100", "pay 1", stranger)), "keep");
  EXPECT_EQ(g_lastError, err::kVerify);
}

// The cases fall into two groups. An empty text, an empty recipient or a missing record is refused
// before any dialog. A recipient that is present but unusable is noticed only after the signature
// is made, so the user has by then typed the PIN.
TEST_F(SignedEnvelope, CreatingRefusesWhatCannotBeSent) {
  const std::string rsaCert = token_.rsaCertB64;
  const struct {
    const char* what;
    std::string text, recipient;
    bool record;
    bool signs;  // the signature is made (the PIN asked) before the refusal
    int code;
  } cases[] = {
      {"no text", "", TokenRecipient(), true, false, err::kFromBase64},
      {"no recipient", "abc", "", true, false, err::kFromBase64},
      {"no record", "abc", TokenRecipient(), false, false, err::kParam},
      {"a recipient that is no certificate", "abc", "bm90IGEgY2VydA==", true, true, err::kFromBase64},
      {"an RSA recipient", "abc", rsaCert, true, true, err::kFromBase64},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Dialogs add up over the whole test, so each case counts from here.
    const size_t shown = dialogs_->Shown().size();
    // Queued only where a dialog will come; an answer left over would be taken by a later case.
    if (c.signs) AnswerPin();
    CString out = "keep";
    g_lastError = 0;
    GMSM2CreateSignedEnvelop("", c.text.c_str(), c.recipient.c_str(), c.record ? &signer_ : nullptr, out);
    EXPECT_EQ(g_lastError, c.code);
    EXPECT_EQ(out.str(), "keep");
    EXPECT_EQ(dialogs_->Shown().size() - shown, c.signs ? 1u : 0u);
    EXPECT_EQ(token_.OpenHandles(), 0u);
  }
  // A signer that no key holds.
  CertRecord nobody{};
  CString out = "keep";
  // The name matches no certificate, so signing cannot start. The code is the one for unusable
  // input, not one about a missing certificate.
  GMSM2CreateSignedEnvelop("CN=nobody at all", "abc", TokenRecipient().c_str(), &nobody, out);
  EXPECT_EQ(g_lastError, err::kFromBase64);
  EXPECT_EQ(out.str(), "keep");
}

TEST_F(SignedEnvelope, VerifyingRefusesOtherMessagesAndUnknownRecipients) {
  // This recipient's certificate belongs to the test's OpenSSL side and not to the token, so the
  // token finds no match for it.
  const std::string forPeer = Create("abc", recipient_.Base64());
  const std::string enveloped = Envelop("abc", TokenRecipient());
  // Ends the encryption session before the cases, each of which expects that no handle is open.
  SM2EncryptFinal();
  const struct {
    const char* what;
    std::string message;
    int code;
  } cases[] = {
      {"not a message", "QUJDRA==", err::kParseGmEnvelope},
      {"enveloped data", enveloped, err::kParseGmEnvelope},
      {"a recipient whose certificate nobody has", forPeer, err::kCertNotFound},
  };
  // Taken after the messages are made, because Create itself shows a dialog.
  const size_t shown = dialogs_->Shown().size();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    g_lastError = 0;
    EXPECT_EQ(Verify(c.message), "keep");
    EXPECT_EQ(g_lastError, c.code);
  }
  EXPECT_EQ(dialogs_->Shown().size(), shown) << "no key was asked";
}

TEST_F(SignedEnvelope, FilesRoundTripOneMessagePerBlock) {
  // One byte over the block size gives a full block and a block of a single byte, hence two
  // messages, two signatures and two openings.
  const std::string in = Source(kChunk + 1), sealed = dir_.File("sealed"), opened = dir_.File("opened");
  CreateFile(in, sealed, 2);
  EXPECT_EQ(Texts(ReadFile(sealed)).size(), 2u) << "a whole message for each block";
  AnswerPins(2);
  g_lastError = 1;
  EXPECT_EQ(GMSM2VerifySignedEnvelopEx(sealed.c_str(), opened.c_str()), 0);
  EXPECT_EQ(g_lastError, 0);
  // Compared inside EXPECT_TRUE, so a failure doesn't print two strings of over 10 MiB.
  EXPECT_TRUE(ReadFile(opened) == ReadFile(in)) << "byte for byte";
  EXPECT_EQ(token_.OpenHandles(), 0u);

  // An empty source: no block, the recipient not looked at.
  WriteFile(dir_.File("empty"), "");
  CString out = "x";
  // No answer is queued, so this also relies on no signature being made. Neither the empty
  // recipient nor the empty output path counts as an error when there is no block to seal.
  GMSM2CreateSignedEnvelopEx("", dir_.File("empty").c_str(), "", "", &signer_, out);
  EXPECT_EQ(g_lastError, 0);
  EXPECT_EQ(out.str(), "x");
  // The output file still holds the content opened before and must end up empty, not left as it
  // was.
  EXPECT_EQ(GMSM2VerifySignedEnvelopEx(dir_.File("empty").c_str(), opened.c_str()), 0);
  EXPECT_EQ(ReadFile(opened), "");
  g_lastError = 0;
  // An empty output path is an error when opening, while the creating export takes it to mean that
  // the texts go into the string.
  EXPECT_EQ(GMSM2VerifySignedEnvelopEx(sealed.c_str(), ""), -1);
  EXPECT_EQ(g_lastError, err::kOpenFile);
}

TEST_F(SignedEnvelope, TextsOfAFileGoAfterWhatTheStringHeldAndKeepZeroBytes) {
  // The length is passed because a string made from the bare literal would end at the zero byte
  // after "ab".
  WriteFile(dir_.File("zero"), std::string("ab\0cd", 5));
  AnswerPin();
  CString out = "x";
  // With an empty output path the message is added to the string, so the "x" already there must
  // stay in front of it.
  GMSM2CreateSignedEnvelopEx("", dir_.File("zero").c_str(), TokenRecipient().c_str(), "", &signer_, out);
  ASSERT_EQ(g_lastError, 0);
  ASSERT_EQ(out.str().substr(0, 1), "x");
  const std::string message = out.str().substr(1);
  WriteFile(dir_.File("sealed"), message);
  // One answer for the string form and one for the file form; both open the same message.
  AnswerPins(2);
  EXPECT_EQ(Verify(message), "ab") << "the text ends at the first zero byte";
  EXPECT_EQ(GMSM2VerifySignedEnvelopEx(dir_.File("sealed").c_str(), dir_.File("opened").c_str()), 0);
  EXPECT_EQ(ReadFile(dir_.File("opened")), std::string("ab\0cd", 5)) << "the file holds every byte";
}

// Puts a bad text between two good ones and checks how far the file form goes on. The two kinds of
// failure differ: a text that cannot be parsed ends the work, a signature that does not verify
// costs only its own block.
TEST_F(SignedEnvelope, ABadMiddleTextInAFile) {
  // Small blocks give three texts from 250 bytes: 100, 100 and 50.
  gm::testing::SetMessageFileChunk(100);
  const std::string in = Source(250), sealed = dir_.File("sealed"), opened = dir_.File("opened");
  CreateFile(in, sealed, 3);
  const std::string source = ReadFile(in);
  const std::vector<std::string> texts = Texts(ReadFile(sealed));
  ASSERT_EQ(texts.size(), 3u);

  const std::string enveloped = Envelop("another kind of message", TokenRecipient());
  // Ends the encryption session, since each case counts the open handles.
  SM2EncryptFinal();
  const struct {
    const char* what;
    std::string middle;
    int code;
    std::string output;  // what the output file holds after the failure
    // Counts the texts that get as far as the key. The text of another kind is refused at parsing,
    // so only the first text asks for a PIN; the forged one has to be opened before its signature
    // can be checked, and the third follows it, which makes 3.
    int pins;
  } cases[] = {
      // The file ends at a text that does not open: the content before it
      // stays.
      {"a text of another message", enveloped, err::kParseGmEnvelope, source.substr(0, 100), 1},
      // A text whose signature does not verify gives nothing; the texts
      // after it are still opened.
      {"a signature that does not verify", PeerMessage("forged", "other", Stranger()), err::kVerify,
       source.substr(0, 100) + source.substr(200), 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(sealed, texts[0] + c.middle + texts[2]);
    AnswerPins(c.pins);
    g_lastError = 0;
    // One bad text fails the whole call, even when the last text opens well, and that later
    // success must not clear the code the bad text set. In the forged case the file then holds
    // bytes 0 to 99 and 200 to 249 of the source.
    EXPECT_EQ(GMSM2VerifySignedEnvelopEx(sealed.c_str(), opened.c_str()), -1);
    EXPECT_EQ(g_lastError, c.code);
    EXPECT_TRUE(ReadFile(opened) == c.output);
    EXPECT_EQ(token_.OpenHandles(), 0u);
  }
}

}  // namespace

namespace {

using testsupport::OpenFault;
using testsupport::SealFault;

class SignedEnvelopeSealFaults : public SignedEnvelope, public ::testing::WithParamInterface<SealFault> {};

// Every failure of the key while enveloping ends with its code, out as it
// was and no session left open.
TEST_P(SignedEnvelopeSealFaults, EndWithTheirCodeAndNothingLeftOpen) {
  // A fault is written as a function name and the number of the call that fails, so the cases
  // depend on the exact order of token calls inside the export.
  const SealFault& c = GetParam();
  AnswerPin();
  setenv("SOFTSKF_FAULT", c.fault, 1);
  CString out = "keep";
  g_lastError = 0;
  GMSM2CreateSignedEnvelop("", "content", TokenRecipient().c_str(), &signer_, out);
  EXPECT_EQ(g_lastError, c.code);
  EXPECT_EQ(out.str(), "keep");
  EXPECT_EQ(token_.OpenHandles(), 0u);
  // Checked besides the handles: the library must be let go too.
  EXPECT_FALSE(g_skfSession.loaded());
}

// Each enciphering takes two SKF_Encrypt calls, one for the length and one for the data. The
// content goes first with calls 1 and 2, the signature second with 3 and 4. A change to this order
// in the export shifts which step a case hits, though the code expected may stay the same. The two
// session cases give the code for unusable input, not one about containers.
INSTANTIATE_TEST_SUITE_P(Cases, SignedEnvelopeSealFaults,
                         ::testing::Values(SealFault{"random", "SKF_GenRandom:1", err::kGenRandom},
                                           SealFault{"setKey", "SKF_SetSymmKey:1", err::kSetSessionKey},
                                           SealFault{"contentInit", "SKF_EncryptInit:1", err::kEncryptInit},
                                           SealFault{"contentLength", "SKF_Encrypt:1", err::kEncrypt},
                                           SealFault{"contentData", "SKF_Encrypt:2", err::kEncrypt},
                                           SealFault{"signatureInit", "SKF_EncryptInit:2", err::kEncryptInit},
                                           SealFault{"signatureLength", "SKF_Encrypt:3", err::kEncrypt},
                                           SealFault{"signatureData", "SKF_Encrypt:4", err::kEncrypt},
                                           SealFault{"wrap", "SKF_ExtECCEncrypt:1", err::kEnvelope},
                                           // The containers of the signing, then of the
                                           // encryption session cannot be listed.
                                           SealFault{"signingSession", "SKF_EnumContainer:1", err::kFromBase64},
                                           SealFault{"encryptionSession", "SKF_EnumContainer:2", err::kFromBase64}),
                         testsupport::FaultName<SealFault>);

class SignedEnvelopeOpenFaults : public SignedEnvelope, public ::testing::WithParamInterface<OpenFault> {};

// Every failure of the key while opening ends with its code, out as it
// was and the session closed.
TEST_P(SignedEnvelopeOpenFaults, EndWithTheirCodeAndTheSessionClosed) {
  // Made before the fault is in force, so that only the opening can meet it.
  const std::string message = Create("content", TokenRecipient());
  ExpectOpenFault(GetParam(), GMSM2VerifySignedEnvelop, message);
}

// Opening deciphers in the reverse order of sealing: the signature with SKF_Decrypt calls 1 and 2,
// then the content with 3 and 4. A null PIN stands for a cancelled dialog. Cancelling, a wrong PIN
// and a failed unwrapping all end in the same code, so a caller cannot tell them apart by it.
INSTANTIATE_TEST_SUITE_P(
    Cases, SignedEnvelopeOpenFaults,
    ::testing::Values(OpenFault{"pinCancelled", "", nullptr, err::kOpenEnvelope, false},
                      OpenFault{"pinRefused", "", "00000000", err::kOpenEnvelope, false},
                      OpenFault{"unwrapAfterPin", "PrvKeyDecrypt:2", testsupport::kDemoPin, err::kOpenEnvelope, false},
                      OpenFault{"setKey", "SKF_SetSymmKey:1", testsupport::kDemoPin, err::kSetSessionKey, false},
                      OpenFault{"signatureInit", "SKF_DecryptInit:1", testsupport::kDemoPin, err::kDecryptInit, false},
                      OpenFault{"signatureLength", "SKF_Decrypt:1", testsupport::kDemoPin, err::kDecrypt, false},
                      OpenFault{"signatureData", "SKF_Decrypt:2", testsupport::kDemoPin, err::kDecrypt, false},
                      OpenFault{"contentInit", "SKF_DecryptInit:2", testsupport::kDemoPin, err::kDecryptInit, false},
                      OpenFault{"contentLength", "SKF_Decrypt:3", testsupport::kDemoPin, err::kDecrypt, false},
                      OpenFault{"contentData", "SKF_Decrypt:4", testsupport::kDemoPin, err::kDecrypt, false}),
    testsupport::FaultName<OpenFault>);

}  // namespace
