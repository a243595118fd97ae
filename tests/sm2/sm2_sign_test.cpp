// SM2 digests and signatures on the key of the session, checked with
// OpenSSL and python's SM3.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "codecs/base64.h"
#include "frame/export_args.h"
#include "frame/last_error.h"
#include "frame/settings.h"
#include "keys/session_digest.h"
#include "keys/skf_session.h"
#include "keysign.h"
#include "platform/ui/scripted.h"
#include "platform/win32/module_state.h"
#include "resources/resource.h"
#include "sm2/gm/gm_signature.h"
#include "support/demo_token.h"
#include "support/demo_token_test.h"

using platform::ui::testing::ScriptedDialogs;
using testsupport::kDemoPin;
using testsupport::ShellQuote;

namespace {

// Signs texts, files and ready-made digests on a demo token and compares the results with other
// implementations: the openssl tool for signatures, a Python script for the SM3 digest and
// OpenSSL's own SHA-1. Most tests open the process-wide g_skfSession, call an export, then read
// g_lastError and the output string. The signing exports hand back no result that the tests read,
// so a test sets g_lastError to a known value first. A session opened without a PIN makes the key
// refuse its first signature, which is how the tests reach the PIN prompt; the dialog's answers
// must be queued before that call.
std::vector<uint8_t> FromBase64(const std::string& text) {
  CBase64Coder coder;
  coder.Decode(text.c_str());
  return std::vector<uint8_t>(coder.DecodedData(), coder.DecodedData() + coder.DecodedLength());
}

// Lower-case digits, two to a byte, because the result is compared as text with what the Python
// script prints.
std::string Hex(const uint8_t* p, size_t n) {
  std::string out;
  char two[3];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(two, sizeof two, "%02x", p[i]);
    out += two;
  }
  return out;
}

class Sm2SignTest : public testsupport::DemoTokenTest {
 protected:
  // ASSERT_EQ returns from this helper only, so a test whose session did not open still runs on
  // and fails at its own checks.
  void OpenWithPin() { ASSERT_EQ(SM2SignInitForPIN(kDemoPin, "", &rec_), 0); }

  // openssl's verdict on a DER signature of data with the certificate's key.
  bool OpensslVerifies(const std::string& data, const std::vector<uint8_t>& der) {
    testsupport::WriteFile(dir_.File("data"), data);
    testsupport::WriteFile(dir_.File("sig"), std::string(der.begin(), der.end()));
    // With -rawin the tool hashes the message itself, and the distid enters Z. A signature
    // therefore passes only if the token's side digested the same id, public key and text. The
    // 2>&1 puts error text into r.out as well.
    auto r = testsupport::Run("openssl pkeyutl -verify -pubin -inkey " + ShellQuote(token_.publicKeyPem) +
                 " -rawin -digest sm3 -pkeyopt distid:1234567812345678 -in " + ShellQuote(dir_.File("data")) +
                 " -sigfile " + ShellQuote(dir_.File("sig")) + " 2>&1");
    return r.exitCode == 0 && r.out.find("Signature Verified Successfully") != std::string::npos;
  }
  // The raw blob keeps r and s in two 64-byte fields, 128 bytes in all, while the openssl tool
  // reads DER, so raw signatures pass through here first.
  std::vector<uint8_t> BlobToDer(const std::vector<uint8_t>& blob) {
    std::vector<BYTE> der;
    EXPECT_EQ(blob.size(), 128u);
    EXPECT_EQ(EncodeGMSM2Signature(blob.data(), der), 0);
    return der;
  }
};

TEST_F(Sm2SignTest, SignaturesVerifyWithOpenssl) {
  OpenWithPin();
  // The empty text leaves only Z to be digested, and 5000 bytes run over many hash blocks.
  for (const std::string& text : {std::string(), std::string("hello SM2"), std::string(5000, 'x')}) {
    CString out("old");
    g_lastError = -1;
    SM2Sign(text.c_str(), out);
    EXPECT_EQ(g_lastError, 0);
    // 128 bytes make 43 Base64 groups of 4 characters, so 172. The exact size also shows that
    // "old" was replaced and not appended to.
    ASSERT_EQ(out.str().size(), 172u);
    EXPECT_TRUE(OpensslVerifies(text, BlobToDer(FromBase64(out.str())))) << text.size();

    CString der;
    GMSM2Sign(text.c_str(), der);
    const std::vector<uint8_t> derBytes = FromBase64(der.str());
    EXPECT_TRUE(OpensslVerifies(text, derBytes));
    testsupport::WriteFile(dir_.File("der"), std::string(derBytes.begin(), derBytes.end()));
    // An r or s whose top bit is set needs a zero byte in front, or DER reads it as negative.
    // asn1parse prints such a number with a minus sign after the colon, which the search below
    // looks for.
    auto parsed = testsupport::Run("openssl asn1parse -inform DER -in " + ShellQuote(dir_.File("der")));
    EXPECT_EQ(parsed.exitCode, 0);
    EXPECT_EQ(parsed.out.find(":-"), std::string::npos) << parsed.out;  // no negative INTEGER
  }
}

TEST_F(Sm2SignTest, GetHashIsSm3OfZAndTheMessage) {
  OpenWithPin();
  ECCPUBLICKEYBLOB pub;
  ASSERT_EQ(ExportSessionPublicKey(g_skfSession, pub), 0);
  g_hashAlgorithm = "SHA1SM2";  // GetHash is SM3 whatever the setting
  CString out;
  GetHash("abc", out);
  const std::string peer = std::string(KEYSIGN_SOURCE_DIR) + "/tests/sm2/sm3_z_peer.py";
  // Each coordinate field is 64 bytes with the 32-byte value at its end, hence the + 32. The last
  // argument, 616263, is "abc" in hex.
  auto r = testsupport::Run("python3 " + ShellQuote(peer) + " " + Hex(pub.XCoordinate + 32, 32) + " " +
                            Hex(pub.YCoordinate + 32, 32) + " 616263");
  ASSERT_EQ(r.exitCode, 0);
  const std::vector<uint8_t> digest = FromBase64(out.str());
  // The script's output ends with a line feed, so one is added to the expected side.
  EXPECT_EQ(Hex(digest.data(), digest.size()) + "\n", r.out);
}

// One value of the hash setting and the digest length it must lead to: 20 for SHA-1, 32 for SM3.
struct HashCase {
  const char* name;
  const char* setting;
  size_t length;
};

// googletest finds this by argument-dependent lookup; without it a failing case would be printed
// as the raw bytes of the struct.
void PrintTo(const HashCase& c, std::ostream* os) { *os << c.name; }

class HashChoiceTest : public Sm2SignTest, public ::testing::WithParamInterface<HashCase> {};

TEST_P(HashChoiceTest, OnlySha1Sm2ExactlyGivesSha1) {
  OpenWithPin();
  g_hashAlgorithm = GetParam().setting;
  std::vector<BYTE> digest;
  ASSERT_EQ(SkfSessionDigest(g_skfSession, reinterpret_cast<const BYTE*>("abc"), 3, HashChoice::kBySetting, digest), 0);
  ASSERT_EQ(digest.size(), GetParam().length);
  // The SHA-1 digest covers the message alone, with no Z in front, so a plain EVP_Digest of "abc"
  // must equal it.
  if (GetParam().length == 20) {
    unsigned char sha1[20];
    unsigned int n = 0;
    EVP_Digest("abc", 3, sha1, &n, EVP_sha1(), nullptr);
    EXPECT_EQ(std::vector<BYTE>(sha1, sha1 + 20), digest);
  }
  // HashChoice::kSm3 overrides the setting, so this digest has 32 bytes even in the case where the
  // setting gives 20.
  std::vector<BYTE> sm3;
  ASSERT_EQ(SkfSessionDigest(g_skfSession, reinterpret_cast<const BYTE*>("abc"), 3, HashChoice::kSm3, sm3), 0);
  EXPECT_EQ(sm3.size(), 32u);
}

// A change of case or one trailing blank is enough to fall back to SM3. The separate name field is
// needed because googletest allows no blanks and no empty string in a test name.
INSTANTIATE_TEST_SUITE_P(Settings, HashChoiceTest,
                         ::testing::Values(HashCase{"exact", "SHA1SM2", 20}, HashCase{"lowerCase", "sha1sm2", 32},
                                           HashCase{"trailingBlank", "SHA1SM2 ", 32}, HashCase{"rsaName", "SHA1RSA", 32},
                                           HashCase{"sm3", "SM3SM2", 32}, HashCase{"empty", "", 32}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Sm2SignTest, ARefusedSignatureAsksForThePinOnceAndRetries) {
  platform::ModuleStateGuard state;
  ScriptedDialogs dialogs;
  ASSERT_EQ(SM2SignInit("", &rec_), 0);  // no PIN verified: the key refuses the first signature
  // The prompt opens inside SM2Sign, so its answers have to be in the queue before the call.
  dialogs.Next(IDD_INPUT_PIN).Type(IDC_PIN, kDemoPin).Click(IDOK);
  CString out;
  g_lastError = -1;
  SM2Sign("pay 100", out);
  EXPECT_EQ(g_lastError, 0);
  EXPECT_EQ(dialogs.Shown().size(), 1u);
  EXPECT_TRUE(OpensslVerifies("pay 100", BlobToDer(FromBase64(out.str()))));

  // Refused again after an accepted PIN: -10101019, the session stays open.
  SM2SignFinal();
  ASSERT_EQ(SM2SignInit("", &rec_), 0);
  dialogs.Next(IDD_INPUT_PIN).Type(IDC_PIN, kDemoPin).Click(IDOK);
  // The first SKF_ECCSignData is refused for want of a PIN, so the fault is aimed at the second
  // one, the retry after the PIN was accepted.
  setenv("SOFTSKF_FAULT", "SKF_ECCSignData:2", 1);
  CString kept("kept");
  SM2Sign("pay 100", kept);
  EXPECT_EQ(g_lastError, err::kSign);
  EXPECT_EQ(kept.str(), "kept");
  EXPECT_NE(g_skfSession.container.get(), nullptr);
  unsetenv("SOFTSKF_FAULT");

  // Declined: -10101049, out unchanged, the session closed.
  SM2SignFinal();
  ASSERT_EQ(SM2SignInit("", &rec_), 0);
  dialogs.Next(IDD_INPUT_PIN).Escape();
  GMSM2Sign("pay 100", kept);
  EXPECT_EQ(g_lastError, err::kVerifyPin);
  EXPECT_EQ(kept.str(), "kept");
  EXPECT_FALSE(g_skfSession.loaded());
  // One prompt for each of the three parts: neither the successful retry nor the failed one asked
  // again.
  EXPECT_EQ(dialogs.Shown().size(), 3u);
}

TEST_F(Sm2SignTest, OperationsWithoutASessionFailWithoutCallingTheKey) {
  CString out("kept");
  // A text that is also the Base64 of a digest of SM3's length.
  const std::string text = frame::ToBase64(std::vector<BYTE>(32, 0x5A).data(), 32);
  // GMSM2Signhash also checks the length of its digest and reports err::kParam for a wrong one.
  // Text that decodes to 32 bytes leaves the absent session as the only reason to fail.
  for (auto sign : {&SM2Sign, &GMSM2Sign, &GetHash, &GMSM2Signhash}) {
    g_lastError = 0;
    sign(text.c_str(), out);
    EXPECT_EQ(g_lastError, err::kNoPublicKeyCert);
  }
  EXPECT_EQ(out.str(), "kept");
}

TEST_F(Sm2SignTest, GetHashByteChecksItsArgumentsAndOpensItsOwnSession) {
  const BYTE data[] = {'a', 'b', 'c'};
  int length = 0;
  struct Bad {
    const BYTE* data;
    int len;
    int* outLen;
  };
  // Null data, a negative length and a null length pointer are each refused. The null output
  // buffer passed along is no error in itself: further down, the same null buffer yields just the
  // length.
  for (const Bad& bad : {Bad{nullptr, 3, &length}, Bad{data, -1, &length}, Bad{data, 3, nullptr}}) {
    g_lastError = 0;
    EXPECT_EQ(GetHashBYTE("", bad.data, bad.len, nullptr, bad.outLen), -1);
    EXPECT_EQ(g_lastError, err::kParam);
  }
  g_lastError = 0;
  EXPECT_EQ(GetHashBYTE("", data, 3, nullptr, &length), -1);
  EXPECT_EQ(g_lastError, err::kCertNotFound) << "an empty dn chooses nothing";

  // The subject's certificate is chosen into a record of its own; the
  // digest equals GetHash's through a caller's session, and the session is
  // closed again.
  OpenWithPin();
  CString expected;
  GetHash("abc", expected);
  ASSERT_EQ(expected.str().size(), 44u);
  // 32 digest bytes make 11 Base64 groups, so 44 characters. This call closes the session opened
  // above, which is why the expected text is fetched before it.
  EXPECT_EQ(GetHashBYTE("keysign demo user", data, 3, nullptr, &length), 0);
  EXPECT_EQ(length, 44);
  EXPECT_FALSE(g_skfSession.loaded());
  std::string buffer(64, '#');
  length = 0;
  EXPECT_EQ(GetHashBYTE("CN=keysign demo user,O=keysign demo,C=CN", data, 3, buffer.data(), &length), 0);
  // 44 characters are written and the other 20 of the 64 keep their '#', so no terminating NUL
  // follows the text.
  EXPECT_EQ(buffer, expected.str() + std::string(20, '#'));
  EXPECT_EQ(token_.OpenHandles(), 0u);
}

TEST_F(Sm2SignTest, GmSignhashSignsTheGivenDigest) {
  OpenWithPin();
  std::vector<BYTE> digest;
  ASSERT_EQ(SkfSessionDigest(g_skfSession, reinterpret_cast<const BYTE*>("abc"), 3, HashChoice::kSm3, digest), 0);
  CString out;
  // The digest already covers Z and "abc", and is signed as it stands. That is why the tool
  // accepts the result as a signature of the plain text "abc".
  GMSM2Signhash(frame::ToBase64(digest.data(), digest.size()).c_str(), out);
  EXPECT_TRUE(OpensslVerifies("abc", FromBase64(out.str())));
}

// A digest of another length than the setting's is refused before the key
// sees it: no PIN prompt, the session stays open, out unchanged.
TEST_F(Sm2SignTest, GmSignhashTakesOnlyDigestsOfTheSettingsLength) {
  platform::ModuleStateGuard state;
  ScriptedDialogs dialogs;
  ASSERT_EQ(SM2SignInit("", &rec_), 0);  // no PIN verified: the key would refuse and prompt
  // The length is tied to the setting: 32 for any setting but "SHA1SM2", which takes 20. So 20
  // bytes fail under "SHA1RSA" despite its name, and 32 bytes fail under "SHA1SM2".
  struct Case {
    const char* setting;
    size_t length;
  } cases[] = {{"SHA1RSA", 0}, {"SHA1RSA", 3}, {"SHA1RSA", 20}, {"SHA1RSA", 31}, {"SHA1RSA", 33},
               {"SHA1SM2", 32}, {"SHA1SM2", 19}, {"SHA1SM2", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.setting) + " " + std::to_string(c.length));
    g_hashAlgorithm = c.setting;
    const std::vector<BYTE> digest(c.length, 0x42);
    CString out("kept");
    g_lastError = 0;
    GMSM2Signhash(frame::ToBase64(digest.data(), digest.size()).c_str(), out);
    EXPECT_EQ(g_lastError, err::kParam);
    EXPECT_EQ(out.str(), "kept");
    EXPECT_TRUE(g_skfSession.loaded());
  }
  EXPECT_EQ(dialogs.Shown().size(), 0u);

  // The lengths that are taken go to the key.
  SM2SignFinal();
  // The session above had no PIN verified; this one has, so an accepted digest is signed without a
  // prompt.
  OpenWithPin();
  for (const auto& [setting, length] : {std::pair{"SHA1SM2", 20}, std::pair{"SM3", 32}}) {
    g_hashAlgorithm = setting;
    const std::vector<BYTE> digest(static_cast<size_t>(length), 0x42);
    CString out("kept");
    g_lastError = 0;
    GMSM2Signhash(frame::ToBase64(digest.data(), digest.size()).c_str(), out);
    EXPECT_EQ(g_lastError, 0) << setting;
    // DER of two 32-byte numbers takes about 2 + 2 * (2 + 32) = 70 bytes, so more than 64 means a
    // whole signature came back.
    EXPECT_GT(FromBase64(out.str()).size(), 64u) << setting;
  }
  EXPECT_EQ(dialogs.Shown().size(), 0u);
}

TEST_F(Sm2SignTest, FileFormsWriteWhereTheySay) {
  OpenWithPin();
  const std::string in = dir_.File("in.bin");
  // The length 10 is given because the data holds a NUL; from the bare literal the string would
  // end after "file".
  testsupport::WriteFile(in, std::string("file\0bytes", 10));
  const std::string sigFile = dir_.File("sig.b64");

  CString out("old");
  // SM2SignEx writes the signature to the file and leaves out alone; GMSM2SignEx below fills both
  // with the same text.
  SM2SignEx(in.c_str(), sigFile.c_str(), out);
  EXPECT_EQ(g_lastError, 0);
  EXPECT_EQ(out.str(), "old");
  const std::string text = testsupport::ReadFile(sigFile);
  ASSERT_EQ(text.size(), 172u);
  EXPECT_TRUE(OpensslVerifies(std::string("file\0bytes", 10), BlobToDer(FromBase64(text))));

  GMSM2SignEx(in.c_str(), sigFile.c_str(), out);
  EXPECT_EQ(g_lastError, 0);
  EXPECT_EQ(out.str(), testsupport::ReadFile(sigFile));
  EXPECT_TRUE(OpensslVerifies(std::string("file\0bytes", 10), FromBase64(out.str())));

  SM2SignEx(dir_.File("missing").c_str(), "", out);
  EXPECT_EQ(g_lastError, err::kOpenFile);
  SM2SignEx(in.c_str(), dir_.File("no/such/dir").c_str(), out);
  EXPECT_EQ(g_lastError, err::kOpenFile);

  // Over 4 GiB (a sparse file): refused before any buffer is had.
  const std::string huge = dir_.File("huge");
  testsupport::WriteFile(huge, "");
  // 0x100000001 is 4 GiB plus one byte. Cut to 32 bits it would be 1, so a size check on the
  // shortened value would let the file through.
  ASSERT_EQ(truncate(huge.c_str(), 0x100000001LL), 0);
  GMSM2SignEx(huge.c_str(), "", out);
  EXPECT_EQ(g_lastError, err::kEmptyFile);

  // A session failure is reported before the missing file.
  SM2SignFinal();
  SM2SignEx(dir_.File("missing").c_str(), "", out);
  EXPECT_EQ(g_lastError, err::kNoPublicKeyCert);
}

TEST_F(Sm2SignTest, GmSignWritesTwoLogLinesAndNeverThePin) {
  char previous[4096];
  ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
  // The log is written to the current directory, so the test moves into its temporary one and goes
  // back before reading the file.
  ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  OpenWithPin();
  CString out;
  GMSM2Sign("logged text", out);
  SM2SignFinal();
  GMSM2Sign("no session", out);
  ASSERT_EQ(chdir(previous), 0);

  const std::string log = testsupport::ReadFile(dir_.File(testsupport::TodaysLogFileName()));
  EXPECT_NE(log.find("GMSM2Sign S paramSrcData:logged text."), std::string::npos) << log;
  EXPECT_NE(log.find("GMSM2Sign E reResult:" + out.str() + "."), std::string::npos) << log;
  // The second call fails and leaves out as it was, so its failure line repeats the signature of
  // the first call.
  EXPECT_NE(log.find("GMSM2Sign E FAILED  Result:" + out.str() + "."), std::string::npos) << log;
  size_t lines = 0;
  for (char c : log) lines += c == '\n';
  // Two calls with a start and an end line each; opening and closing the session add no line.
  EXPECT_EQ(lines, 4u);
  EXPECT_EQ(log.find(kDemoPin), std::string::npos);
}

}  // namespace

TEST_F(Sm2SignTest, AFileFormWhosePinPromptIsDeclinedLeavesNoDigestOpen) {
  platform::ModuleStateGuard state;
  ScriptedDialogs dialogs;
  const std::string in = dir_.File("in.bin");
  testsupport::WriteFile(in, "file bytes");
  // Declining the PIN closes the session, so each form needs an SM2SignInit and a queued Escape of
  // its own.
  for (auto sign : {&SM2SignEx, &GMSM2SignEx}) {
    ASSERT_EQ(SM2SignInit("", &rec_), 0);  // no PIN verified: the key refuses the first signature
    dialogs.Next(IDD_INPUT_PIN).Escape();
    CString out("kept");
    sign(in.c_str(), "", out);
    EXPECT_EQ(g_lastError, err::kVerifyPin);
    EXPECT_EQ(out.str(), "kept");
    EXPECT_FALSE(g_skfSession.loaded());
    EXPECT_EQ(token_.OpenHandles(), 0u) << "the digest handle outlived the session";
  }
}
