// The SM2 verifying exports: raw signatures on the key beside the open
// session, DER signatures in software against signatures made by the
// openssl tool, and the file forms' argument rules.
#include <gtest/gtest.h>

#include <openssl/rand.h>

#include <cstring>
#include <string>
#include <vector>

#include "codecs/base64.h"
#include "frame/last_error.h"
#include "frame/settings.h"
#include "keys/device_table.h"
#include "keys/skf_session.h"
#include "keysign.h"
#include "platform/ui/scripted.h"
#include "platform/win32/module_state.h"
#include "resources/resource.h"
#include "sm2/verify/verify_workers.h"
#include "support/demo_token.h"
#include "support/demo_token_test.h"
#include "support/process.h"
#include "support/sm2_keys.h"

using platform::ui::testing::ScriptedDialogs;
using testsupport::Bytes;
using testsupport::kDemoPin;
using testsupport::ShellQuote;

namespace {

// Checks the SM2 verifying exports along two paths. OpensslSignatures works with a software key
// and DER signatures and needs no token; VerifyOnKey signs on the demo token and has it verify in
// a short session beside g_skfSession. Most of the exports return 0 or -1 and leave the reason in
// g_lastError, while SM2VerifyRawSignBase64 returns the error code itself. On success
// SM2VerifySign leaves g_lastError untouched but the file forms set it to 0, so tests store a
// marker such as -1 or -7 there before the call.
std::string B64(const Bytes& bytes) {
  CBase64Coder coder;
  coder.Encode(bytes.data(), static_cast<DWORD>(bytes.size()));
  return std::string(coder.EncodedText(), coder.EncodedLength());
}

Bytes FromB64(const std::string& text) {
  CBase64Coder coder;
  coder.Decode(text.c_str());
  return Bytes(coder.DecodedData(), coder.DecodedData() + coder.DecodedLength());
}

// Random text without NUL bytes, as the text forms take it.
std::string RandomText(size_t n) {
  Bytes bytes = testsupport::RandomBytes(n);
  // Maps 0..255 onto 1..255: 0 becomes 1, 254 becomes 255 and 255 becomes 1. With no NUL inside,
  // c_str() carries the full n characters.
  for (auto& b : bytes) b = static_cast<uint8_t>(b % 255 + 1);
  return std::string(bytes.begin(), bytes.end());
}

// DER signatures made by the openssl tool over random messages.
class OpensslSignatures : public ::testing::Test {
 protected:
  // The tool signs with the private key from key.pem, and the exports get the matching certificate
  // as Base64, so both sides use one key pair.
  void SetUp() override {
    testsupport::WriteFile(dir_.File("key.pem"), key_.PrivateKeyPem());
    certB64_ = B64(key_.CertDer());
  }
  // Every call overwrites "msg" and "sig". SM2 signatures are randomised, so signing the same
  // message again gives another r and s.
  Bytes OpensslSign(const std::string& message) {
    testsupport::WriteFile(dir_.File("msg"), message);
    auto r = testsupport::Run("openssl pkeyutl -sign -inkey " + ShellQuote(dir_.File("key.pem")) +
                              " -rawin -digest sm3 -pkeyopt distid:1234567812345678 -in " +
                              ShellQuote(dir_.File("msg")) + " -out " + ShellQuote(dir_.File("sig")));
    EXPECT_EQ(r.exitCode, 0);
    const std::string sig = testsupport::ReadFile(dir_.File("sig"));
    return Bytes(sig.begin(), sig.end());
  }

  testsupport::Sm2TestKey key_;
  testsupport::TempDir dir_;
  std::string certB64_;
};

TEST_F(OpensslSignatures, VerifyAndOneFlippedBitFails) {
  for (size_t length : {1u, 31u, 200u, 4096u}) {
    const std::string message = RandomText(length);
    const Bytes der = OpensslSign(message);
    g_lastError = -1;
    EXPECT_EQ(GMSM2VerifySign(B64(der).c_str(), message.c_str(), certB64_.c_str()), 0) << length;
    EXPECT_EQ(g_lastError, 0);

    std::string changed = message;
    // The new character always differs from the old one and is never NUL, so the text keeps its
    // length and only its content changes.
    changed[length / 2] = static_cast<char>(changed[length / 2] == 'a' ? 'b' : 'a');
    EXPECT_EQ(GMSM2VerifySign(B64(der).c_str(), changed.c_str(), certB64_.c_str()), -1);
    EXPECT_EQ(g_lastError, err::kVerify);

    // One bit of r (last byte of R's content), then of s (the last byte).
    const size_t rLast = 4 + der[3] - 1;
    for (size_t at : {rLast, der.size() - 1}) {
      Bytes flipped = der;
      flipped[at] ^= 0x01;
      EXPECT_EQ(GMSM2VerifySign(B64(flipped).c_str(), message.c_str(), certB64_.c_str()), -1) << at;
      EXPECT_EQ(g_lastError, err::kVerify);
    }
  }
}

TEST_F(OpensslSignatures, BinaryDataVerifiesThroughTheFileForm) {
  Bytes data = testsupport::RandomBytes(3000);
  data[10] = 0;  // a NUL that a text form would stop at
  const std::string message(data.begin(), data.end());
  const Bytes der = OpensslSign(message);
  testsupport::WriteFile(dir_.File("data"), message);
  testsupport::WriteFile(dir_.File("sig.b64"), B64(der));
  g_lastError = -1;
  // The first argument is the signature as text, the second a file holding it. Exactly one may be
  // filled, so both ways are tried on the same data.
  EXPECT_EQ(GMSM2VerifySignEx("", dir_.File("sig.b64").c_str(), dir_.File("data").c_str(), certB64_.c_str()), 0);
  EXPECT_EQ(g_lastError, 0);
  EXPECT_EQ(GMSM2VerifySignEx(B64(der).c_str(), "", dir_.File("data").c_str(), certB64_.c_str()), 0);
  // This byte lies behind the NUL at index 10, so a reader that stopped at the NUL would not
  // notice the change.
  data[11] ^= 0x80;
  testsupport::WriteFile(dir_.File("data"), std::string(data.begin(), data.end()));
  EXPECT_EQ(GMSM2VerifySignEx(B64(der).c_str(), "", dir_.File("data").c_str(), certB64_.c_str()), -1);
  EXPECT_EQ(g_lastError, err::kVerify);
}

TEST_F(OpensslSignatures, EmptyTextVerifiesTheDigestOfZAlone) {
  const Bytes der = key_.SignDer({});
  EXPECT_EQ(GMSM2VerifySign(B64(der).c_str(), "", certB64_.c_str()), 0);
  // A null text counts as an empty one here, and so does the empty file below.
  EXPECT_EQ(GMSM2VerifySign(B64(der).c_str(), nullptr, certB64_.c_str()), 0);
  EXPECT_EQ(GMSM2VerifySign(B64(der).c_str(), "x", certB64_.c_str()), -1);
  testsupport::WriteFile(dir_.File("empty"), "");
  EXPECT_EQ(GMSM2VerifySignEx(B64(der).c_str(), "", dir_.File("empty").c_str(), certB64_.c_str()), 0);
}

TEST_F(OpensslSignatures, RawWorkersTakeBlobsOfAtMost128Bytes) {
  const Bytes message = {'a', 'b', 'c'};
  const Bytes blob = key_.SignBlob(message);
  const Bytes& cert = key_.CertDer();
  const int certLen = static_cast<int>(cert.size());
  // In the 128-byte blob r fills bytes 32..63 and s bytes 96..127, so the 64 bytes passed next
  // still hold all of r.
  EXPECT_EQ(SM2VerifyRawSign(cert.data(), certLen, message.data(), 3, blob.data(), 128), 0);
  // 64 bytes: the rest of the blob is zero, so s is zero.
  EXPECT_EQ(SM2VerifyRawSign(cert.data(), certLen, message.data(), 3, blob.data(), 64), -1);
  // A null message with a length of 3 and a signature of no bytes are both refused.
  EXPECT_EQ(SM2VerifyRawSign(cert.data(), certLen, nullptr, 3, blob.data(), 128), -1);
  EXPECT_EQ(SM2VerifyRawSign(cert.data(), certLen, message.data(), 3, blob.data(), 0), -1);

  Bytes longer = blob;
  // The first 128 bytes are still a valid signature and the two added ones are zero, so the length
  // alone is the reason for the refusal.
  longer.resize(130, 0);
  EXPECT_EQ(SM2VerifyRawSignBase64(B64(longer).c_str(), message.data(), 3, certB64_.c_str()), err::kVerify);
  EXPECT_EQ(SM2VerifyRawSignBase64(B64(blob).c_str(), message.data(), 3, certB64_.c_str()), 0);
}

TEST_F(OpensslSignatures, ADerRWithThirtyOneOctetsVerifies) {
  const Bytes message = {'r', '3', '1'};
  // One signature in about 516 fits (1/256 for the zero byte times 127/256 for the next), so 5000
  // tries come up empty only about once in 16000 runs.
  for (int tries = 0; tries < 5000; ++tries) {
    const Bytes blob = key_.SignBlob(message);
    // A second byte of 0x80 or more would need a zero byte in front and make 32 octets again, and
    // a second zero byte would leave fewer than 31.
    if (blob[32] != 0 || blob[33] == 0 || blob[33] >= 0x80) continue;  // exactly 31 octets
    const Bytes der = testsupport::BlobToDerByOpenssl(blob);
    ASSERT_EQ(der[2], 0x02);
    ASSERT_EQ(der[3], 31);
    EXPECT_EQ(GMSM2VerifySign(B64(der).c_str(), "r31", certB64_.c_str()), 0);
    return;
  }
  FAIL() << "no r with a leading zero byte";
}

// R or S re-encoded as other writers write it: value is 32 bytes.
Bytes IntegerOf(const Bytes& value, const std::string& form) {
  size_t first = 0;  // of the value's bytes written
  size_t pad = 0;
  uint8_t padByte = 0x00;
  // A leading zero goes only while the next byte is below 0x80: 00 7F becomes 7F, but 00 80 stays,
  // since 80 alone would read as negative. The first + 1 bound keeps at least one byte. A value
  // that itself begins with 0x80 or more gets one zero byte.
  if (form == "minimal") {
    while (first + 1 < value.size() && value[first] == 0 && value[first + 1] < 0x80) ++first;
    pad = value[first] >= 0x80 ? 1 : 0;
  } else if (form == "zero and 32") {  // whatever the first byte
    pad = 1;
  } else if (form == "two zeros and 32") {
    pad = 2;
  } else if (form == "sign-padded 32") {  // 0xFF before a negative, 0x00 before a positive
    pad = 1;
    padByte = value[0] >= 0x80 ? 0xFF : 0x00;
  }  // "32 as two's complement": the value as it stands
  // Tag and length come first, then the padding, then the value from first on. For "two zeros and
  // 32" the length is 2 + 32 - 0 = 34.
  Bytes out = {0x02, static_cast<uint8_t>(pad + value.size() - first)};
  out.resize(2 + pad, padByte);
  out.insert(out.end(), value.begin() + static_cast<long>(first), value.end());
  return out;
}

Bytes SignatureOf(const Bytes& blob, const std::string& form) {
  // The 32-byte values sit at the end of their 64-byte fields. The longest form makes 2 * (2 + 34)
  // = 72 bytes of content, below 128, so one length byte is enough for the SEQUENCE.
  const Bytes r = IntegerOf(Bytes(blob.begin() + 32, blob.begin() + 64), form);
  const Bytes s = IntegerOf(Bytes(blob.begin() + 96, blob.end()), form);
  Bytes out = {0x30, static_cast<uint8_t>(r.size() + s.size())};
  out.insert(out.end(), r.begin(), r.end());
  out.insert(out.end(), s.begin(), s.end());
  return out;
}

// Signatures of the openssl tool in the forms that writers use verify; the
// same with bytes after them, a BER length or the text four times do not,
// as the tool refuses them too.
TEST_F(OpensslSignatures, EveryWritersFormVerifiesAndNothingAroundIt) {
  const std::string message = "forms of one signature";
  testsupport::WriteFile(dir_.File("pub.pem"), [&] {
    auto r = testsupport::Run("openssl pkey -pubout -in " + ShellQuote(dir_.File("key.pem")));
    return r.out;
  }());
  // Reads the message from "msg", so OpensslSign must have run before the first call.
  auto opensslTakes = [&](const Bytes& der) {
    testsupport::WriteFile(dir_.File("form.sig"), std::string(der.begin(), der.end()));
    auto r = testsupport::Run("openssl pkeyutl -verify -pubin -inkey " + ShellQuote(dir_.File("pub.pem")) +
                              " -rawin -digest sm3 -pkeyopt distid:1234567812345678 -in " +
                              ShellQuote(dir_.File("msg")) + " -sigfile " + ShellQuote(dir_.File("form.sig")) +
                              " 2>&1");
    return r.exitCode == 0 && r.out.find("Signature Verified Successfully") != std::string::npos;
  };
  const char* forms[] = {"minimal", "zero and 32", "32 as two's complement", "two zeros and 32", "sign-padded 32"};
  // About half of all r and s values have their top bit set, so 40 signatures take the padded and
  // the unpadded branches of every form.
  for (int i = 0; i < 40; ++i) {
    const Bytes der = OpensslSign(message);  // also leaves the message in "msg"
    const Bytes blob = testsupport::DerToBlobByOpenssl(der);
    // Shows that splitting and rebuilding gives the tool's own bytes, so a failure of another form
    // cannot come from the helpers.
    ASSERT_EQ(SignatureOf(blob, "minimal"), der);
    for (const char* form : forms) {
      SCOPED_TRACE(form);
      EXPECT_EQ(GMSM2VerifySign(B64(SignatureOf(blob, form)).c_str(), message.c_str(), certB64_.c_str()), 0) << i;
    }
    Bytes junk = der;
    junk.insert(junk.end(), {'J', 'U', 'N', 'K'});
    // 30 80 opens a SEQUENCE of indefinite length and 00 00 closes it. The + 2 drops the original
    // tag and its single length byte.
    Bytes indefinite = {0x30, 0x80};
    indefinite.insert(indefinite.end(), der.begin() + 2, der.end());
    indefinite.insert(indefinite.end(), {0x00, 0x00});
    for (const Bytes& refused : {junk, indefinite}) {
      EXPECT_FALSE(opensslTakes(refused));
      EXPECT_EQ(GMSM2VerifySign(B64(refused).c_str(), message.c_str(), certB64_.c_str()), -1);
      EXPECT_EQ(g_lastError, err::kVerify);
    }
    const std::string fourTimes = B64(der) + B64(der) + B64(der) + B64(der);
    EXPECT_EQ(GMSM2VerifySign(fourTimes.c_str(), message.c_str(), certB64_.c_str()), -1);
    // Shows once that the command line accepts a good signature; otherwise a faulty command would
    // pass for a refusal above. Once is enough, as each call starts a process.
    if (i == 0) {
      EXPECT_TRUE(opensslTakes(der));
    }
  }
}

// The exactly-one rule and the file codes of the verifying file forms.
struct FileCase {
  const char* name;
  bool signatureText;
  const char* signatureFile;  // "", "sig", "missing"
  const char* dataFile;       // "data", "missing"
  int code;
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class VerifyFileForms : public OpensslSignatures, public ::testing::WithParamInterface<FileCase> {};

TEST_P(VerifyFileForms, GmVerifySignEx) {
  const FileCase& c = GetParam();
  const std::string message = "file forms";
  const Bytes der = OpensslSign(message);
  testsupport::WriteFile(dir_.File("data"), message);
  testsupport::WriteFile(dir_.File("sig"), B64(der));
  const std::string text = c.signatureText ? B64(der) : "";
  // An empty name has to stay empty, since it means no file was given; joined to the directory it
  // would count as a path.
  const std::string file = *c.signatureFile ? dir_.File(c.signatureFile) : "";
  g_lastError = -1;
  EXPECT_EQ(GMSM2VerifySignEx(text.c_str(), file.c_str(), dir_.File(c.dataFile).c_str(), certB64_.c_str()),
            c.code ? -1 : 0);
  EXPECT_EQ(g_lastError, c.code);
}

// "bothMissingFile" gives the text as well as a file that does not exist and expects err::kParam,
// so the arguments are judged before any file is opened.
INSTANTIATE_TEST_SUITE_P(
    Cases, VerifyFileForms,
    ::testing::Values(FileCase{"neither", false, "", "data", err::kParam},
                      FileCase{"both", true, "sig", "data", err::kParam},
                      FileCase{"bothMissingFile", true, "missing", "data", err::kParam},
                      FileCase{"text", true, "", "data", 0}, FileCase{"file", false, "sig", "data", 0},
                      FileCase{"noData", true, "", "missing", err::kOpenFile},
                      FileCase{"noSignatureFile", false, "missing", "data", err::kOpenFile}),
    [](const auto& info) { return std::string(info.param.name); });

// Raw signatures verified on the demo token beside the process-wide session.
class VerifyOnKey : public testsupport::DemoTokenTest {
 protected:
  // The raw signature of text on the key, the session closed again.
  std::string SignOnKey(const char* text) {
    EXPECT_EQ(SM2SignInitForPIN(kDemoPin, "", &rec_), 0);
    CString out;
    SM2Sign(text, out);
    SM2SignFinal();
    return out.str();
  }
  const char* Cert() const { return token_.signCertB64.c_str(); }
};

TEST_F(VerifyOnKey, ASignatureOfTheKeyVerifiesAndLeavesAnOlderCode) {
  const std::string sig = SignOnKey("abc");
  ASSERT_EQ(sig.size(), 172u);
  const unsigned long switches = platform::ModuleStateSwitchCount();
  // The marker survives a successful SM2VerifySign, and the unchanged switch count shows that this
  // form does not switch the module state.
  g_lastError = -7;
  EXPECT_EQ(SM2VerifySign(sig.c_str(), "abc", Cert()), 0);
  EXPECT_EQ(g_lastError, -7);
  EXPECT_EQ(platform::ModuleStateSwitchCount(), switches);

  // The software verifier agrees with the key.
  const Bytes blob = FromB64(sig);
  EXPECT_EQ(SM2VerifyRawSignBase64(sig.c_str(), reinterpret_cast<const BYTE*>("abc"), 3, Cert()), 0);
  EXPECT_EQ(blob.size(), 128u);
}

TEST_F(VerifyOnKey, ARefusalAsksForThePinOnceAndStillFails) {
  const std::string sig = SignOnKey("abc");
  {
    // The braces end this script before the next one is set up, so each Shown() counts the prompts
    // of its own call.
    ScriptedDialogs dialogs;
    dialogs.Next(IDD_INPUT_PIN).Type(IDC_PIN, kDemoPin).Click(IDOK);
    // The signature belongs to "abc", so the key also refuses the retry after the right PIN, and
    // the final code is err::kVerify.
    EXPECT_EQ(SM2VerifySign(sig.c_str(), "abd", Cert()), -1);
    EXPECT_EQ(g_lastError, err::kVerify);
    ASSERT_EQ(dialogs.Shown().size(), 1u);
    EXPECT_EQ(dialogs.Shown()[0].result, IDOK);
  }
  {
    // A cancelled dialog: the PIN step's code is replaced.
    ScriptedDialogs dialogs;
    dialogs.Next(IDD_INPUT_PIN).Escape();
    EXPECT_EQ(SM2VerifySign(sig.c_str(), "abd", Cert()), -1);
    EXPECT_EQ(g_lastError, err::kVerify);
    EXPECT_EQ(dialogs.Shown().size(), 1u);
  }
  // More than 128 bytes of signature: refused before the key is asked.
  Bytes longer = FromB64(sig);
  longer.resize(130, 0);
  // Nothing is queued, and the empty Shown() below proves that no prompt was opened at all.
  ScriptedDialogs none;
  EXPECT_EQ(SM2VerifySign(B64(longer).c_str(), "abc", Cert()), -1);
  EXPECT_EQ(g_lastError, err::kVerify);
  EXPECT_TRUE(none.Shown().empty());
}

TEST_F(VerifyOnKey, TheShortSessionLeavesTheOpenSessionAlone) {
  ASSERT_EQ(SM2SignInitForPIN(kDemoPin, "", &rec_), 0);
  CString first;
  SM2Sign("abc", first);
  // The reference follows the live session while the handles are copied, so the comparisons after
  // the two verifications reveal a reopened or replaced session.
  const SkfSession& s = g_skfSession;
  const HMODULE module = s.library.module();
  const DEVHANDLE device = s.device.get();
  const HAPPLICATION application = s.application.get();
  const HCONTAINER container = s.container.get();
  const std::string sessionName = s.prvKeyDecryptName;
  // A name unlike the session's own, so that the overwriting checked below can be seen.
  g_prvKeyDecryptName = "CurrentDecrypt";

  EXPECT_EQ(SM2VerifySign(first.GetString(), "abc", Cert()), 0);
  EXPECT_EQ(SM2VerifySign(first.GetString(), "abd", Cert()), -1);  // no dialog script: cancelled

  EXPECT_EQ(s.library.module(), module);
  EXPECT_EQ(s.device.get(), device);
  EXPECT_EQ(s.application.get(), application);
  EXPECT_EQ(s.container.get(), container);
  EXPECT_EQ(s.prvKeyDecryptName, sessionName);
  // The library search names the found library's decryption function.
  EXPECT_EQ(g_prvKeyDecryptName.str(), sessionName);
  // The session still signs without a new PIN.
  ScriptedDialogs none;
  CString second;
  g_lastError = -1;
  SM2Sign("abc", second);
  EXPECT_EQ(g_lastError, 0);
  EXPECT_EQ(second.GetLength(), 172);
  EXPECT_TRUE(none.Shown().empty());
  SM2SignFinal();
  // With the main session closed too, a count of zero shows that both short sessions released
  // their handles, the failed one included.
  EXPECT_EQ(token_.OpenHandles(), 0u);
}

TEST_F(VerifyOnKey, TheSha1SettingDigestsWithSha1OnBothSides) {
  g_hashAlgorithm = "SHA1SM2";
  const std::string sig = SignOnKey("abc");
  ASSERT_EQ(sig.size(), 172u) << g_lastError;
  EXPECT_EQ(SM2VerifySign(sig.c_str(), "abc", Cert()), 0);
  // Only "SHA1SM2" selects SHA-1. Under "SHA1RSA" the verifying side digests with SM3 and no
  // longer matches the SHA-1 digest that was signed.
  g_hashAlgorithm = "SHA1RSA";
  EXPECT_EQ(SM2VerifySign(sig.c_str(), "abc", Cert()), -1);
}

TEST_F(VerifyOnKey, TheFileFormSwitchesAndStoresZero) {
  const std::string sig = SignOnKey("file data");
  testsupport::WriteFile(dir_.File("data"), "file data");
  testsupport::WriteFile(dir_.File("sig"), sig);
  const unsigned long switches = platform::ModuleStateSwitchCount();
  // Unlike SM2VerifySign, this form must replace the marker with 0 on success, and it does switch
  // the module state.
  g_lastError = -7;
  EXPECT_EQ(SM2VerifySignEx("", dir_.File("sig").c_str(), dir_.File("data").c_str(), Cert()), 0);
  EXPECT_EQ(g_lastError, 0);
  EXPECT_GT(platform::ModuleStateSwitchCount(), switches);

  EXPECT_EQ(SM2VerifySignEx(sig.c_str(), dir_.File("sig").c_str(), dir_.File("data").c_str(), Cert()), -1);
  EXPECT_EQ(g_lastError, err::kParam);
  EXPECT_EQ(SM2VerifySignEx(sig.c_str(), "", dir_.File("missing").c_str(), Cert()), -1);
  EXPECT_EQ(g_lastError, err::kOpenFile);
  EXPECT_EQ(SM2VerifySignEx("", dir_.File("missing").c_str(), dir_.File("data").c_str(), Cert()), -1);
  EXPECT_EQ(g_lastError, err::kOpenFile);
}

TEST_F(VerifyOnKey, CodesOfTheSteps) {
  const std::string sig = SignOnKey("abc");
  // "AAAA" is well-formed Base64 for three bytes, which are no certificate, and the code is still
  // err::kFromBase64.
  EXPECT_EQ(SM2VerifySign(sig.c_str(), "abc", "AAAA"), -1);
  EXPECT_EQ(g_lastError, err::kFromBase64);

  // Each fault hits the first call of one token function and replaces the fault before it. The
  // steps go backwards, from the digest to the connection, and each has its own code.
  setenv("SOFTSKF_FAULT", "SKF_DigestInit:1", 1);
  EXPECT_EQ(SM2VerifySign(sig.c_str(), "abc", Cert()), -1);
  EXPECT_EQ(g_lastError, err::kCreateHash);
  setenv("SOFTSKF_FAULT", "SKF_Digest:1", 1);
  EXPECT_EQ(SM2VerifySign(sig.c_str(), "abc", Cert()), -1);
  EXPECT_EQ(g_lastError, err::kBadHash);
  setenv("SOFTSKF_FAULT", "SKF_OpenApplication:1", 1);
  EXPECT_EQ(SM2VerifySign(sig.c_str(), "abc", Cert()), -1);
  EXPECT_EQ(g_lastError, err::kOpenApplication);
  setenv("SOFTSKF_FAULT", "SKF_ConnectDev:1", 1);
  EXPECT_EQ(SM2VerifySign(sig.c_str(), "abc", Cert()), -1);
  EXPECT_EQ(g_lastError, err::kConnectDevice);
  unsetenv("SOFTSKF_FAULT");
  // The failures came at different depths of the short session, so zero handles shows that
  // whatever had been opened by then was closed again.
  EXPECT_EQ(token_.OpenHandles(), 0u);
}

TEST_F(VerifyOnKey, NoKeyLibraryGivesTheFormsCodes) {
  // Signed first, because signing needs the key library that the next lines take away.
  const std::string sig = SignOnKey("abc");
  token_.WriteDeviceTable("TestSkfNoKey.dll");
  // Empties the table held in memory, so that the one just written, which names a library that is
  // not there, takes effect.
  g_deviceTable.clear();
  testsupport::WriteFile(dir_.File("data"), "abc");
  EXPECT_EQ(SM2VerifySign(sig.c_str(), "abc", Cert()), -1);
  EXPECT_EQ(g_lastError, err::kEnumDevice);
  // The same cause has two codes: err::kEnumDevice from the text form and err::kInitGmLibrary from
  // the file form.
  EXPECT_EQ(SM2VerifySignEx(sig.c_str(), "", dir_.File("data").c_str(), Cert()), -1);
  EXPECT_EQ(g_lastError, err::kInitGmLibrary);
}

}  // namespace
