// The GM/T 0010 signed-data exports on the demo token: messages checked with
// openssl asn1parse and OpenSSL's SM2, the verifying forms and their
// argument rules, the signer record and the BYTE forms' buffers.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "certs/signer_record.h"
#include "codecs/base64.h"
#include "frame/export_args.h"
#include "frame/last_error.h"
#include "frame/settings.h"
#include "keys/skf_session.h"
#include "keysign.h"
#include "platform/ui/scripted.h"
#include "resources/resource.h"
#include "sm2/gm/gm_signed_data.h"
#include "support/cert_maker.h"
#include "support/demo_token.h"
#include "support/demo_token_test.h"
#include "support/process.h"
#include "support/sm2_keys.h"

using platform::ui::testing::ScriptedDialogs;
using testsupport::Gbk;
using testsupport::kDemoPin;
using testsupport::ShellQuote;

namespace {

// The string is built from pointer and length, so zero bytes inside DER or a raw signature
// survive. The copy is made before the local coder goes out of scope.
std::string Decoded(const std::string& b64) {
  CBase64Coder coder;
  coder.Decode(b64.c_str());
  return std::string(reinterpret_cast<const char*>(coder.DecodedData()), coder.DecodedLength());
}

// Takes a record's char array up to its first NUL. Comparing the result compares text rather than
// addresses, and bytes behind the terminator don't count.
std::string Field(const char* field) { return std::string(field); }

// Tests share the token, the temporary directory and rec_ from the base fixture, plus process-wide
// state: the working directory and g_lastError. A test calls Open before it signs, since the text
// forms sign within the session that rec_ belongs to.
class SignedDataTest : public testsupport::DemoTokenTest {
 protected:
  // The text forms log into the current directory: the test's own.
  void SetUp() override {
    DemoTokenTest::SetUp();
    // The old directory has to be saved before chdir, because TearDown has no other way back.
    ASSERT_NE(getcwd(previous_, sizeof previous_), nullptr);
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  }
  void TearDown() override {
    DemoTokenTest::TearDown();
    // The working directory belongs to the whole process, so leaving it changed would carry over
    // into the next test run in it.
    EXPECT_EQ(chdir(previous_), 0);
  }
  // Passes the PIN directly, so no dialog has to be scripted. A failed ASSERT in a helper returns
  // from the helper alone; the calling test goes on.
  void Open() { ASSERT_EQ(SM2SignInitForPIN(kDemoPin, "", &rec_), 0); }

  // Decodes the message to msg.der, overwriting the previous one, and returns the listing openssl
  // prints. The extra text is appended to the shell command as it stands, so callers quote any
  // path in it themselves.
  std::string Asn1Parse(const std::string& messageB64, const std::string& extra = "") {
    testsupport::WriteFile(dir_.File("msg.der"), Decoded(messageB64));
    auto r = testsupport::Run("openssl asn1parse -inform DER -in " + ShellQuote(dir_.File("msg.der")) + extra);
    EXPECT_EQ(r.exitCode, 0) << r.out;
    return r.out;
  }

  // OpenSSL's SM2 verdict on a message's signature over data: the signer's
  // encryptedDigest is the last OCTET STRING of the message.
  bool OpensslVerifiesMessage(const std::string& messageB64, const std::string& data) {
    const std::string lines = Asn1Parse(messageB64);
    // Searching from the end matters: an attached message also holds its content in an OCTET
    // STRING, which comes earlier.
    const size_t at = lines.rfind("OCTET STRING");
    if (at == std::string::npos) return false;
    // If the match is on the first line, rfind returns npos and adding 1 wraps to 0, which is
    // still the start of that line.
    const size_t lineStart = lines.rfind('\n', at) + 1;
    // A listing line starts with the element's offset and a colon: from "  512:d=4 ..." this takes
    // "  512". The leading blanks do no harm in the unquoted shell argument.
    const std::string offset = lines.substr(lineStart, lines.find(':', lineStart) - lineStart);
    // With -strparse openssl descends into the OCTET STRING at that offset, and -out writes its
    // contents, the DER signature, to sig.der.
    Asn1Parse(messageB64, " -strparse " + offset + " -noout -out " + ShellQuote(dir_.File("sig.der")));
    testsupport::WriteFile(dir_.File("data"), data);
    // With -rawin openssl hashes the data itself. SM2 mixes the signer's ID and public key into
    // that hash, so distid must equal the ID used when signing or a good signature would fail.
    auto r = testsupport::Run("openssl pkeyutl -verify -pubin -inkey " + ShellQuote(token_.publicKeyPem) +
                              " -rawin -digest sm3 -pkeyopt distid:1234567812345678 -in " +
                              ShellQuote(dir_.File("data")) + " -sigfile " + ShellQuote(dir_.File("sig.der")) +
                              " 2>&1");
    // Both the exit status and the message are required, so a command that fails for another
    // reason counts as not verified.
    return r.exitCode == 0 && r.out.find("Signature Verified Successfully") != std::string::npos;
  }

  char previous_[4096] = {};
};

TEST_F(SignedDataTest, AttachedMessagesParseAndVerifyWithOpenssl) {
  Open();
  const std::string text = "pay 100 to the demo user";
  CString message;
  // The preset differs from 0, so the 0 checked below must have been written by the call.
  g_lastError = -1;
  SM2AttachSign("CN=demo", text.c_str(), &rec_, message);
  ASSERT_EQ(g_lastError, 0);
  ASSERT_FALSE(message.IsEmpty());

  // The listing pads its columns with runs of blanks; squeezing them lets the searches below use a
  // single blank before the colon.
  const std::string lines = testsupport::SqueezeSpaces(Asn1Parse(message.str()));
  EXPECT_NE(lines.find("OBJECT :1.2.156.10197.6.1.4.2.2"), std::string::npos) << lines;
  EXPECT_NE(lines.find("OBJECT :1.2.156.10197.6.1.4.2.1"), std::string::npos);
  EXPECT_NE(lines.find("OBJECT :sm3"), std::string::npos);
  EXPECT_NE(lines.find(":" + text), std::string::npos);  // the content, printable
  EXPECT_TRUE(OpensslVerifiesMessage(message.str(), text));
  // The counter-check: the same message over data one character longer must fail, which shows that
  // the helper can say no.
  EXPECT_FALSE(OpensslVerifiesMessage(message.str(), text + "!"));

  CertRecord signer;
  // Filling the record with a non-zero pattern proves that the fields expected to be empty at the
  // end were written by the call and weren't empty beforehand.
  std::memset(&signer, 0x5A, sizeof signer);
  EXPECT_EQ(SM2VerifyAttachSign(message, &signer), 0);
  EXPECT_EQ(g_lastError, 0);
  EXPECT_EQ(Field(signer.strCertDN), "keysign demo user");
  EXPECT_EQ(Field(signer.strIssuerDN), "keysign demo CA");
  EXPECT_EQ(Field(signer.strCertBase64), token_.signCertB64);
  EXPECT_EQ(signer.certType, 2);
  EXPECT_EQ(signer.certAlg, 2);
  EXPECT_EQ(Field(signer.strCSPname), "");
  EXPECT_EQ(Field(signer.strDevKeyID), "");
}

TEST_F(SignedDataTest, DetachedMessagesCarryNoContent) {
  Open();
  CString message;
  SM2DetachSign("", "abc", &rec_, message);
  ASSERT_EQ(g_lastError, 0);
  const std::string lines = Asn1Parse(message.str());
  // The listing shows printable content after a colon, as the attached test relies on, so a
  // carried "abc" would appear as ":abc".
  EXPECT_EQ(lines.find(":abc"), std::string::npos) << lines;
  EXPECT_TRUE(OpensslVerifiesMessage(message.str(), "abc"));

  CertRecord signer{};
  EXPECT_EQ(SM2VerifyDetachSign(message, "abc", &signer), 0);
  EXPECT_EQ(Field(signer.strCertDN), "keysign demo user");
  // One changed letter in the data leaves the message readable, so the failure is reported as
  // kVerify and not as a parse error.
  EXPECT_EQ(SM2VerifyDetachSign(message, "abd", &signer), -1);
  EXPECT_EQ(g_lastError, err::kVerify);
  // An attached message verifies as detached over its content too.
  CString attached;
  SM2AttachSign("", "abc", &rec_, attached);
  EXPECT_EQ(SM2VerifyDetachSign(attached, "abc", &signer), 0);
  // The reverse doesn't hold: a detached message has no content to verify over, and this is
  // reported as a parse failure before any question of the signature.
  EXPECT_EQ(SM2VerifyAttachSign(message, &signer), -1);
  EXPECT_EQ(g_lastError, err::kParseSm2P7);
}

TEST_F(SignedDataTest, MessagesMadeUnderSha1VerifyWithSha1) {
  Open();
  g_hashAlgorithm = "SHA1SM2";
  CString attached, detached;
  SM2AttachSign("", "sha-1 text", &rec_, attached);
  ASSERT_EQ(g_lastError, 0);
  SM2DetachSign("", "sha-1 text", &rec_, detached);
  ASSERT_EQ(g_lastError, 0);
  EXPECT_NE(testsupport::SqueezeSpaces(Asn1Parse(attached.str())).find("OBJECT :sha1"), std::string::npos);
  g_hashAlgorithm = "SHA1RSA";  // the message, not the setting, names the digest
  CertRecord signer{};
  EXPECT_EQ(SM2VerifyAttachSign(attached, &signer), 0);
  EXPECT_EQ(SM2VerifyDetachSign(detached, "sha-1 text", &signer), 0);
  // Differs from the signed text in the case of the last letter, so success above can't come from
  // skipping the digest comparison.
  EXPECT_EQ(SM2VerifyDetachSign(detached, "sha-1 texT", &signer), -1);
  EXPECT_EQ(g_lastError, err::kVerify);
  testsupport::WriteFile(dir_.File("msg"), attached.str());
  EXPECT_EQ(SM2VerifyAttachSignEx(dir_.File("msg").c_str(), &signer), 0);
}

TEST_F(SignedDataTest, TextFormsLogTwoLinesAlsoWithoutASession) {
  CString kept("kept");
  // An unusual value, so that the check below can tell "left alone" from both success and a newly
  // set error.
  g_lastError = -5;
  SM2AttachSign("CN=nobody", "no session", &rec_, kept);
  EXPECT_EQ(kept.str(), "kept");
  EXPECT_EQ(g_lastError, -5);
  Open();
  CString out;
  SM2DetachSign("CN=somebody", "abc", &rec_, out);

  const std::string log = testsupport::ReadFile(dir_.File(testsupport::TodaysLogFileName()));
  EXPECT_NE(log.find("SM2AttachSign S paramDN:CN=nobody,paramSrcData:no session.\r\r\n"), std::string::npos) << log;
  // The closing line reports whatever the output string holds after the call. Without a session
  // that is still the caller's "kept", although nothing was signed.
  EXPECT_NE(log.find("SM2AttachSign E resBase64:" + token_.signCertB64 + " result:kept.\r\r\n"), std::string::npos);
  EXPECT_NE(log.find("SM2DetachSign S paramDN:CN=somebody,paramSrcData:abc.\r\r\n"), std::string::npos);
  EXPECT_NE(log.find("SM2DetachSign E resBase64:" + token_.signCertB64 + " result:" + out.str() + ".\r\r\n"),
            std::string::npos);
  size_t lines = 0;
  // Each log line ends in \r\r\n, which holds one \n, so counting \n counts lines: two calls with
  // a start and an end line each give 4.
  for (char c : log) lines += c == '\n';
  EXPECT_EQ(lines, 4u);
}

TEST_F(SignedDataTest, AFailedBuildIsAFailure) {
  Open();
  CString kept("kept");
  g_lastError = 0;
  SM2AttachSign("", "", &rec_, kept);  // no data to carry
  EXPECT_EQ(g_lastError, err::kBuildSm2P7);
  EXPECT_EQ(kept.str(), "kept");

  // A copy is emptied, so rec_ keeps its certificate. The session is still open, which leaves the
  // missing certificate as the cause of the failure.
  CertRecord noCert = rec_;
  noCert.strCertBase64[0] = '\0';
  g_lastError = 0;
  SM2DetachSign("", "abc", &noCert, kept);
  EXPECT_EQ(g_lastError, err::kBuildSm2P7);
  EXPECT_EQ(kept.str(), "kept");
  testsupport::WriteFile(dir_.File("src"), "abc");
  SM2AttachSignEx("", dir_.File("src").c_str(), &noCert, dir_.File("out").c_str(), kept);
  EXPECT_EQ(g_lastError, err::kBuildSm2P7);
  // A failed build must not leave an output file behind, not even an empty one; test -e exits
  // non-zero when the path doesn't exist.
  EXPECT_FALSE(testsupport::Run("test -e " + ShellQuote(dir_.File("out"))).exitCode == 0);
}

TEST_F(SignedDataTest, FileFormsWriteTheTextOrAssignIt) {
  Open();
  // The explicit length 7 (3 + 1 + 3) keeps the embedded NUL; a plain C string would stop after
  // "bin". Verifying over all 7 bytes below shows that files are read as binary.
  testsupport::WriteFile(dir_.File("src"), std::string("bin\0ary", 7));
  testsupport::WriteFile(dir_.File("empty"), "");
  CString out("old");
  // With an output path the text goes to the file and the string argument stays "old". With an
  // empty path, as in the detached call below, the string receives the text.
  SM2AttachSignEx("", dir_.File("src").c_str(), &rec_, dir_.File("out.b64").c_str(), out);
  EXPECT_EQ(g_lastError, 0);
  EXPECT_EQ(out.str(), "old");
  const std::string written = testsupport::ReadFile(dir_.File("out.b64"));
  EXPECT_EQ(written.find('\n'), std::string::npos);
  CertRecord signer{};
  EXPECT_EQ(SM2VerifyAttachSign(written.c_str(), &signer), 0);
  EXPECT_EQ(SM2VerifyAttachSignEx(dir_.File("out.b64").c_str(), &signer), 0);

  SM2DetachSignEx("", dir_.File("src").c_str(), &rec_, "", out);
  EXPECT_EQ(g_lastError, 0);
  EXPECT_TRUE(OpensslVerifiesMessage(out.str(), std::string("bin\0ary", 7)));
  EXPECT_EQ(SM2VerifyDetachSignEx(out, "", dir_.File("src").c_str(), &signer), 0);

  // The three refused calls share this string, so one check at the end covers them all.
  CString kept("kept");
  SM2AttachSignEx("", dir_.File("empty").c_str(), &rec_, "", kept);
  EXPECT_EQ(g_lastError, err::kEmptyFile);
  SM2DetachSignEx("", dir_.File("missing").c_str(), &rec_, "", kept);
  EXPECT_EQ(g_lastError, err::kOpenFile);
  // Here the source is readable and the output path can't be opened; the code is the same as for a
  // missing source.
  SM2DetachSignEx("", dir_.File("src").c_str(), &rec_, dir_.File("no/such/dir").c_str(), kept);
  EXPECT_EQ(g_lastError, err::kOpenFile);
  EXPECT_EQ(kept.str(), "kept");
}

// The exactly-one rule and the file codes of SM2VerifyDetachSignEx, and the
// message file of SM2VerifyAttachSignEx.
struct DetachFileCase {
  // One row picks the arguments of one call: messageText passes the message itself, and a
  // non-empty messageFile passes a path. Result is the return value, code what g_lastError must
  // hold.
  const char* name;
  bool messageText;
  const char* messageFile;  // "", "msg", "empty", "missing"
  const char* sourceFile;   // "src", "empty", "missing"
  int result, code;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of its
// type. Failures then show the case name instead of raw bytes.
void PrintTo(const DetachFileCase& c, std::ostream* os) { *os << c.name; }

// SignedDataTest already brings in the test base class, so the parameter comes through
// WithParamInterface; TestWithParam would add a second copy of that base.
class VerifyDetachFileForms : public SignedDataTest, public ::testing::WithParamInterface<DetachFileCase> {};

TEST_P(VerifyDetachFileForms, Codes) {
  const DetachFileCase& c = GetParam();
  Open();
  CString message;
  SM2DetachSign("", "source", &rec_, message);
  // Signing is finished before any verification, so the verifying call has to manage with the text
  // and files it is given.
  SM2SignFinal();
  testsupport::WriteFile(dir_.File("msg"), message.str());
  testsupport::WriteFile(dir_.File("src"), "source");
  testsupport::WriteFile(dir_.File("empty"), "");
  const std::string text = c.messageText ? message.str() : "";
  // An empty name must stay an empty path. Joined with the directory it would become a non-empty
  // argument and turn the "text" case into "both".
  const std::string file = *c.messageFile ? dir_.File(c.messageFile) : "";
  CertRecord signer{};
  g_lastError = -1;
  EXPECT_EQ(SM2VerifyDetachSignEx(text.c_str(), file.c_str(), dir_.File(c.sourceFile).c_str(), &signer), c.result);
  EXPECT_EQ(g_lastError, c.code);
}

// Each refused row has one thing wrong and the rest valid, so its code can be traced to that
// argument. "neither" and "both" name a good source, for example, which leaves the number of
// messages as the reason for kParam.
INSTANTIATE_TEST_SUITE_P(
    Cases, VerifyDetachFileForms,
    ::testing::Values(DetachFileCase{"neither", false, "", "src", -1, err::kParam},
                      DetachFileCase{"both", true, "msg", "src", -1, err::kParam},
                      DetachFileCase{"text", true, "", "src", 0, 0},
                      DetachFileCase{"file", false, "msg", "src", 0, 0},
                      DetachFileCase{"emptySource", true, "", "empty", -1, err::kEmptyFile},
                      DetachFileCase{"missingSource", true, "", "missing", -1, err::kOpenFile},
                      DetachFileCase{"emptyMessageFile", false, "empty", "src", -1, err::kEmptyFile},
                      DetachFileCase{"missingMessageFile", false, "missing", "src", -1, err::kOpenFile}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SignedDataTest, VerifyingFormsRefuseWhatIsNoValidMessage) {
  Open();
  CString message;
  SM2AttachSign("", "abc", &rec_, message);
  CertRecord signer{};
  EXPECT_EQ(SM2VerifyAttachSign("not a message", &signer), -1);
  EXPECT_EQ(g_lastError, err::kParseSm2P7);
  // A null message gets the same parse code as unreadable text.
  EXPECT_EQ(SM2VerifyAttachSign(nullptr, &signer), -1);
  EXPECT_EQ(g_lastError, err::kParseSm2P7);

  // The same certificate and content with another signature.
  CString cert, content, signature;
  ASSERT_EQ(ParseGMSignedData(message, 0, cert, content, signature), GmParse::kOk);
  std::string blob = Decoded(signature.str());
  // Flips one bit in the last of the 128 signature bytes. The length and structure stay valid, so
  // the rebuilt message parses and is refused at the signature check, with kVerify instead of
  // kParseSm2P7.
  blob[127] ^= 0x01;
  const std::string certDer = Decoded(cert.str());
  CString forged;
  ASSERT_EQ(BuildGMSignedData(reinterpret_cast<const BYTE*>("abc"), 3, 0, kGMDigestSm3,
                              reinterpret_cast<const BYTE*>(certDer.data()), static_cast<int>(certDer.size()),
                              reinterpret_cast<const BYTE*>(blob.data()), 128, forged),
            GmBuild::kOk);
  std::memset(&signer, 0x5A, sizeof signer);
  EXPECT_EQ(SM2VerifyAttachSign(forged, &signer), -1);
  EXPECT_EQ(g_lastError, err::kVerify);
  // Four untouched 0x5A bytes read as one int: the record is filled only after the signature has
  // verified.
  EXPECT_EQ(signer.certType, 0x5A5A5A5A);  // not filled
  testsupport::WriteFile(dir_.File("forged"), forged.str());
  testsupport::WriteFile(dir_.File("src"), "abc");
  // The forged message is an attached one, given here as a detached message over its own content;
  // that route must refuse the signature as well.
  EXPECT_EQ(SM2VerifyDetachSignEx("", dir_.File("forged").c_str(), dir_.File("src").c_str(), &signer), -1);
  EXPECT_EQ(g_lastError, err::kVerify);
  testsupport::WriteFile(dir_.File("empty"), "");
  EXPECT_EQ(SM2VerifyAttachSignEx(dir_.File("empty").c_str(), &signer), -1);
  EXPECT_EQ(g_lastError, err::kEmptyFile);
  EXPECT_EQ(SM2VerifyAttachSignEx(dir_.File("missing").c_str(), &signer), -1);
  EXPECT_EQ(g_lastError, err::kOpenFile);
}

// The BYTE forms open and close a session of their own; the caller's buffer
// receives exactly the text, without a terminator.
TEST_F(SignedDataTest, ByteFormsWithoutACertificateWriteNothing) {
  Open();  // an open session is closed by the call
  for (auto sign : {GMSM2AttachSignBYTE, GMSM2DetachSignBYTE}) {
    // The pattern makes a write anywhere in the buffer visible, including a lone terminator.
    std::vector<BYTE> buffer(64, 0xEE);
    g_lastError = 0;
    EXPECT_EQ(sign("", reinterpret_cast<const BYTE*>("abc"), 3, buffer.data()), -1);
    EXPECT_EQ(g_lastError, err::kCertNotFound);
    EXPECT_EQ(buffer, std::vector<BYTE>(64, 0xEE));
    EXPECT_FALSE(g_skfSession.loaded());
    // Null data with a length of 3 is an argument error. g_lastError still holds kCertNotFound
    // from the call before, so kParam must come from this one.
    EXPECT_EQ(sign("", nullptr, 3, buffer.data()), -1);
    EXPECT_EQ(g_lastError, err::kParam);
  }
}

// No output buffer: refused before the session, the choice or the PIN prompt.
TEST_F(SignedDataTest, ByteFormsWithoutABufferAskNothing) {
  ScriptedDialogs dialogs;
  for (auto sign : {GMSM2AttachSignBYTE, GMSM2DetachSignBYTE}) {
    g_lastError = 0;
    // The certificate name and data are the ones that succeed in the next test, so the null buffer
    // is the sole reason for refusal.
    EXPECT_EQ(sign("keysign demo user", reinterpret_cast<const BYTE*>("abc"), 3, nullptr), -1);
    EXPECT_EQ(g_lastError, err::kParam);
    EXPECT_FALSE(g_skfSession.loaded());
  }
  EXPECT_EQ(dialogs.Shown().size(), 0u);
}

TEST_F(SignedDataTest, ByteFormsChooseSignAndCopyExactlyTheText) {
  struct Form {
    int (*sign)(const char*, const BYTE*, int, BYTE*);
    bool detached;
  };
  for (const Form& form : {Form{GMSM2AttachSignBYTE, false}, Form{GMSM2DetachSignBYTE, true}}) {
    // Every form opens its own session and so prompts again; each round needs a fresh script with
    // one PIN entry.
    ScriptedDialogs dialogs;  // the key asks for the PIN at the first signature of a session
    dialogs.Next(IDD_INPUT_PIN).Type(IDC_PIN, kDemoPin).Click(IDOK);
    // 0xEE is no Base64 character, so the first one left marks the end of the text. The buffer has
    // to be larger than the message for that mark to exist.
    std::vector<BYTE> buffer(4096, 0xEE);
    g_lastError = -1;
    ASSERT_EQ(form.sign("keysign demo user", reinterpret_cast<const BYTE*>("abc"), 3, buffer.data()), 0);
    EXPECT_EQ(g_lastError, 0);
    EXPECT_FALSE(g_skfSession.loaded());
    size_t length = 0;
    while (length < buffer.size() && buffer[length] != 0xEE) ++length;
    const std::string text(buffer.begin(), buffer.begin() + static_cast<long>(length));
    EXPECT_EQ(length % 4, 0u);
    // Padded Base64 takes 4 characters for every 3 bytes begun: 4 bytes give (4 + 2) / 3 * 4 = 8.
    // Equality rules out line breaks or a terminator counted as text.
    EXPECT_EQ(length, (Decoded(text).size() + 2) / 3 * 4);
    // The byte right after the text is included, which is where a terminator would show up.
    EXPECT_EQ(std::vector<BYTE>(buffer.begin() + static_cast<long>(length), buffer.end()),
              std::vector<BYTE>(buffer.size() - length, 0xEE));
    EXPECT_TRUE(OpensslVerifiesMessage(text, "abc"));
    CertRecord signer{};
    EXPECT_EQ(form.detached ? SM2VerifyDetachSign(text.c_str(), "abc", &signer) : SM2VerifyAttachSign(text.c_str(), &signer),
              0);
    EXPECT_EQ(Field(signer.strCertDN), "keysign demo user");
  }
}

// Signer records from certificates of several forms.
struct SignerCase {
  // Describes one certificate to make and what its record must say. The expected type follows the
  // key usage: 2 for the signing rows, 1 for the encryption row and -1 where the extension is
  // absent. certAlg is 2 for SM2 and 1 for RSA.
  const char* name;
  testsupport::KeyKind key;
  int keyUsage;  // first byte of the key-usage bits; -1 none
  std::vector<uint8_t> serial;
  std::string commonName;
  int certType, certAlg;
  const char* serialHex;
};

void PrintTo(const SignerCase& c, std::ostream* os) { *os << c.name; }

// Dates are local: the cases are written for Shanghai, the test program's zone.
class SignerRecords : public ::testing::TestWithParam<SignerCase> {};

TEST_P(SignerRecords, FieldsFromTheCertificate) {
  const SignerCase& c = GetParam();
  testsupport::CertSpec caSpec;
  caSpec.subject = {{"CN", "签发机构"}, {"O", "keysign"}};
  const testsupport::MadeCert ca = testsupport::MakeCert(caSpec);
  testsupport::CertSpec spec;
  spec.key = c.key;
  spec.subject = {{"C", "CN"}, {"CN", c.commonName}, {"emailAddress", "user@example.cn", testsupport::StringKind::Ia5}};
  spec.serial = c.serial;
  // Shanghai is eight hours ahead of UTC, so the start falls on 8 May locally though its UTC date
  // is 7 May. The end, 15:59:59 UTC, is 23:59:59 on 7 May. A conversion that kept UTC would fail
  // on the first date.
  spec.notBefore = "20230507160000Z";  // 2023-05-08 00:00 in Shanghai
  spec.notAfter = "20330507155959Z";
  if (c.keyUsage >= 0) spec.extensions = {{"2.5.29.15", testsupport::KeyUsageValue(static_cast<uint8_t>(c.keyUsage))}};
  // An RSA certificate under the issuer's name signs itself, with RSA.
  if (c.key != testsupport::KeyKind::Sm2) spec.issuer = caSpec.subject;
  // SM2 certificates are signed by the CA made above. The issuer name is the same on both paths,
  // so one expected issuer serves all rows.
  const testsupport::MadeCert cert = testsupport::MakeCert(spec, c.key == testsupport::KeyKind::Sm2 ? &ca : nullptr);

  CertRecord rec;
  std::memset(&rec, 0x5A, sizeof rec);
  ASSERT_EQ(FillSignerRecordFromDer(frame::FromBase64(cert.Base64().c_str()), &rec), 0);
  EXPECT_EQ(rec.certType, c.certType);
  EXPECT_EQ(rec.certAlg, c.certAlg);
  // The record holds names in GBK, cut to 255 bytes so that a terminator fits: the 300-letter name
  // comes back as 255 letters.
  EXPECT_EQ(Field(rec.strCertDN), Gbk(c.commonName).substr(0, 255));
  EXPECT_EQ(Field(rec.strIssuerDN), Gbk("签发机构"));
  EXPECT_EQ(Field(rec.strCertSN), c.serialHex);
  EXPECT_EQ(Field(rec.strEmail), "user@example.cn");
  EXPECT_EQ(Field(rec.strCertBase64), cert.Base64());
  EXPECT_EQ(Field(rec.strValidFrom), Gbk("2023年5月8日"));
  EXPECT_EQ(Field(rec.strValidTo), Gbk("2033年5月7日"));
  EXPECT_EQ(Field(rec.strCSPname), "");
  EXPECT_EQ(Field(rec.strDevKeyID), "");
  // A terminator at the front would satisfy the check above; a zero in byte 255, filled with 0x5A
  // before, shows that the clearing reaches that far.
  EXPECT_EQ(rec.strDevKeyID[255], '\0');
}

// The serials cover two uppercase hex digits per byte with leading zeros kept: 00 80 01 must read
// "008001", not "8001". The usage bytes cover signing alone (0x80), signing with non-repudiation
// (0xC0) and encipherment (0x30).
INSTANTIATE_TEST_SUITE_P(
    Cases, SignerRecords,
    ::testing::Values(
        SignerCase{"sm2Signing", testsupport::KeyKind::Sm2, 0x80, {0x01, 0x02}, "用户甲", 2, 2, "0102"},
        SignerCase{"sm2Encryption", testsupport::KeyKind::Sm2, 0x30, {0x7F}, "user", 1, 2, "7F"},
        SignerCase{"rsaNoKeyUsage", testsupport::KeyKind::Rsa2048, -1, {0x00, 0x80, 0x01}, "rsa user", -1, 1,
                   "008001"},
        SignerCase{"longName", testsupport::KeyKind::Sm2, 0xC0, {0x05}, std::string(300, 'n'), 2, 2, "05"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SignerRecord, TextThatIsNoCertificateLeavesTheRecord) {
  CertRecord rec;
  std::memset(&rec, 0x5A, sizeof rec);
  // The texts fail at different depths: nothing at all, valid Base64 that decodes to three zero
  // bytes, and text that isn't Base64.
  for (const char* text : {"", "AAAA", "not base64 at all"}) {
    EXPECT_EQ(FillSignerRecordFromDer(frame::FromBase64(text), &rec), -1) << text;
    EXPECT_EQ(rec.certType, 0x5A5A5A5A);
    EXPECT_EQ(static_cast<unsigned char>(rec.strCertDN[0]), 0x5A);
  }
  // With neither certificate nor record the call must still return -1 and not write through the
  // null pointer.
  EXPECT_EQ(FillSignerRecordFromDer({}, nullptr), -1);
}

}  // namespace
