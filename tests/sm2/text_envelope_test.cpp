// SM2EncryptEnvelop, SM2DecryptEnvelop and their file forms on the demo
// token: OpenSSL opens what the key enveloped (the key part unwrapped by
// `openssl pkeyutl`, the content by `openssl enc -sm4-ecb`, the token's
// stand-in for SM1), the key opens what it made, files round-trip byte for
// byte, and broken texts are refused before the key library sees them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/last_error.h"
#include "keys/device_table.h"
#include "keys/skf_session.h"
#include "keysign.h"
#include "resources/resource.h"
#include "sm2/envelope/text_envelope.h"
#include "sm2/gm/gm_cipher.h"
#include "support/gm_envelope_token.h"
#include "support/gm_messages.h"
#include "support/sm2_keys.h"

namespace {

using testsupport::Bin;
using testsupport::Bytes;
using testsupport::ReadFile;
using testsupport::Text;
using testsupport::WriteFile;

// Plain bytes per text of a file, 10 MiB.
constexpr size_t kChunk = 10485760;
// Characters of the text for one full chunk. Padding makes 10485776 bytes of content, which is
// 13981036 characters in Base64; the "&" adds 1 and the key part 344, together 13981381.
constexpr size_t kBlockChars = 13981381;

struct Parts {
  std::string content, key;
};

// Cuts at the first "&", a character that Base64 does not use. Without one the failure is recorded
// but the function goes on, and both parts hold the whole text.
Parts Split(const std::string& text) {
  const size_t amp = text.find('&');
  EXPECT_NE(amp, std::string::npos);
  return {text.substr(0, amp), text.substr(amp + 1)};
}

class TextEnvelope : public testsupport::GMEnvelopeTokenTest {
 protected:
  void TearDown() override {
    // One test puts a wrong name in this global; restoring it keeps that name from reaching the
    // tests that follow.
    g_prvKeyDecryptName = "PrvKeyDecrypt";
    GMEnvelopeTokenTest::TearDown();
  }

  // SM2EncryptEnvelop on the encryption session (opened when none is).
  std::string Seal(const std::string& text, const std::string& certB64) {
    if (!g_skfSession.container) {
      EXPECT_EQ(SM2EncryptInit(), 0);
    }
    CString out;
    // A marker rather than 0, so that a success which resets the code is noticed as much as a
    // failure which sets it.
    g_lastError = err::kSign;
    SM2EncryptEnvelop(text.c_str(), certB64.c_str(), out);
    EXPECT_EQ(g_lastError, err::kSign) << "the text form leaves the code as it was";
    return out.str();
  }

  // The session on the token's encryption container.
  void OpenRecipient() {
    // Sealing and opening share g_skfSession, so the encryption session that Seal may have left
    // open is ended first. Texts for a test are therefore sealed before this call.
    SM2EncryptFinal();
    CertRecord rec = token_.EncryptionRecord();
    ASSERT_EQ(SM2DecryptInit(&rec), 0);
  }

  // SM2DecryptEnvelop into a string that held "keep".
  std::string Open(const std::string& text) {
    // A refused text leaves "keep" in place, while an opened one replaces it. That tells a refusal
    // apart from an envelope whose content is empty.
    CString out = "keep";
    SM2DecryptEnvelop(text.c_str(), out);
    return out.str();
  }

  // The content key of a key part for the peer recipient, by OpenSSL.
  Bytes PeerKey(const std::string& keyPart) {
    const Bytes blob = testsupport::FromBase64(keyPart);
    EXPECT_EQ(blob.size(), 256u);
    std::vector<BYTE> der;
    // Re-encodes the key library's fixed-size cipher blob as DER, the form in which `openssl
    // pkeyutl` takes an SM2 ciphertext.
    EXPECT_EQ(EncodeGMSM2Cipher(blob.data(), der), 0);
    return PeerUnwrap(der);
  }

  // The texts of an envelope file, cut as its reader cuts them.
  static std::vector<std::string> Blocks(const std::string& path) {
    const std::string all = ReadFile(path);
    std::vector<std::string> blocks;
    // Cutting at a fixed length works because each text but the last carries a full chunk. The
    // last may be shorter, and an empty file gives no texts.
    for (size_t at = 0; at < all.size(); at += kBlockChars) blocks.push_back(all.substr(at, kBlockChars));
    return blocks;
  }
};

TEST_F(TextEnvelope, OpensslOpensWhatTheKeyEnveloped) {
  for (const std::string& plain : {std::string("abc"), testsupport::Gbk("数字信封, 国密"), std::string(16, 'x'),
                                   std::string(1000, 'z') + "\x01\xff"}) {
    SCOPED_TRACE(plain.size());
    const std::string text = Seal(plain, recipient_.Base64());
    const Parts parts = Split(text);
    // 256 bytes of blob make 86 groups of three, the last one padded, and so 344 characters.
    EXPECT_EQ(parts.key.size(), 344u);
    // Padding is added even to full blocks: 3 bytes become 16, 16 become 32 and 1002 become 1008.
    EXPECT_EQ(testsupport::FromBase64(parts.content).size(), (plain.size() / 16 + 1) * 16)
        << "padded to the next whole block";
    const Bytes key = PeerKey(parts.key);
    ASSERT_EQ(key.size(), 16u);
    EXPECT_EQ(Text(PeerSm4("ecb", key, {}, testsupport::FromBase64(parts.content), true)), plain);

    // A new key each time: both parts differ.
    const Parts again = Split(Seal(plain, recipient_.Base64()));
    // ECB has no IV, so equal plaintext under an equal key would give equal content. Different
    // content therefore shows a fresh key, which different key parts alone would not, as SM2
    // encryption is randomised.
    EXPECT_NE(again.content, parts.content);
    EXPECT_NE(again.key, parts.key);
  }
  EXPECT_EQ(token_.OpenHandles(), 3u) << "the session alone, every key handle closed";
}

TEST_F(TextEnvelope, TheKeyOpensWhatItEnveloped) {
  std::vector<std::string> texts;
  const std::vector<std::string> plains = {"", "a", testsupport::Gbk("数字信封"), std::string(4096, 'q')};
  for (const std::string& plain : plains) texts.push_back(Seal(plain, TokenRecipient()));
  OpenRecipient();
  // The answer has to be queued before the first Open, since that call brings up the PIN dialog.
  // The later texts open without another one.
  AnswerPin();
  g_lastError = err::kSign;
  for (size_t i = 0; i < plains.size(); ++i) EXPECT_EQ(Open(texts[i]), plains[i]);
  EXPECT_EQ(g_lastError, err::kSign) << "the code is left as it was";
  EXPECT_EQ(dialogs_->Shown().size(), 1u) << "the PIN, asked only when the key refused the first unwrapping";
  EXPECT_EQ(token_.OpenHandles(), 3u) << "the session stays for SM2DecryptFinal";
}

TEST_F(TextEnvelope, TheDecryptionFunctionIsTheOpenSessionsOwn) {
  const std::string text = Seal("content", TokenRecipient());
  // A session opened on a library whose device-table row names a
  // decryption export that it does not have.
  const std::string table = token_.home.File("devices.json");
  testsupport::WriteFile(table, "{\"CAlist\":[{\"CAInfo\":{\"Devlist\":[{\"strCSPname\":\"" +
                                    std::string(testsupport::kDemoProvider) +
                                    "\",\"strDevNameType\":\"SoftSKF\",\"strDevname\":\"SoftSKF\","
                                    "\"strPrvKeyDecryptFunctionName\":\"NoSuchExport\","
                                    "\"strSM2DLLname\":\"SoftSKF.dll\"}]}}]}");
  // Dropping the loaded table makes the next lookup use the file just written.
  g_deviceTable.clear();
  OpenRecipient();
  // The correct table is back before the envelope is opened, yet the opening must still fail: the
  // export was settled when the session was opened.
  token_.WriteDeviceTable("SoftSKF.dll");
  g_deviceTable.clear();
  EXPECT_EQ(Open(text), "keep");
  EXPECT_EQ(g_lastError, err::kNoPrvKeyDecrypt);
  g_lastError = 0;
  // The input file does not exist, but the code is still the one for the missing export, so the
  // session is checked before the file.
  EXPECT_EQ(SM2DecryptEnvelopEx(dir_.File("none").c_str(), dir_.File("out").c_str()), -1);
  EXPECT_EQ(g_lastError, err::kNoPrvKeyDecrypt);

  // A lookup for another library between the opening and the envelope (a
  // verification on a key makes one) does not change the session's name.
  OpenRecipient();
  // Overwrites the global after the session was opened with the correct name. Opening the text
  // must use the session's own function and succeed.
  g_prvKeyDecryptName = "NoSuchExport";
  AnswerPin();
  EXPECT_EQ(Open(text), "content");
}

TEST_F(TextEnvelope, BrokenTextsAreRefusedBeforeTheKeySeesThem) {
  const std::string text = Seal("content", TokenRecipient());
  const Parts parts = Split(text);
  Bytes blob = testsupport::FromBase64(parts.key);
  Bytes longCipher = blob;
  // The length field follows x (64 bytes), y (64) and the hash (32), hence offset 160.
  longCipher[160] = 32;  // CipherLen 32
  // The 16 cipher bytes start at offset 164 and end at 179, so a blob of 179 bytes lacks the last
  // of them.
  const Bytes shortBlob(blob.begin(), blob.begin() + 179);
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"no &", parts.content + parts.key},
      {"& first", "&" + parts.key},
      {"empty", ""},
      {"a second & begins the key part", parts.content + "&&" + parts.key},
      {"a key part shorter than its blob", parts.content + "&" + testsupport::Base64(shortBlob)},
      {"a cipher length other than 16", parts.content + "&" + testsupport::Base64(longCipher)},
  };
  OpenRecipient();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared on each pass, or the code left by the previous case would satisfy the check.
    g_lastError = 0;
    EXPECT_EQ(Open(c.text), "keep");
    EXPECT_EQ(g_lastError, err::kParam);
  }
  // No PIN answer was queued, and a call to unwrap the key would have brought up the dialog.
  EXPECT_TRUE(dialogs_->Shown().empty()) << "the key was never asked";
  EXPECT_EQ(token_.OpenHandles(), 3u);
}

TEST_F(TextEnvelope, WithoutASessionNothingIsCalled) {
  CString out = "keep";
  WriteFile(dir_.File("plain"), "x");
  SM2DecryptEnvelop("YQ==&YQ==", out);
  EXPECT_EQ(g_lastError, err::kOpenContainer);
  g_lastError = 0;
  EXPECT_EQ(SM2DecryptEnvelopEx(dir_.File("plain").c_str(), dir_.File("out").c_str()), -1);
  EXPECT_EQ(g_lastError, err::kOpenContainer);
  g_lastError = 0;
  SM2EncryptEnvelop("x", TokenRecipient().c_str(), out);
  EXPECT_EQ(g_lastError, err::kOpenContainer);
  g_lastError = 0;
  // An empty path sends the texts to the string instead of a file, so here the string shows
  // whether anything was produced.
  SM2EncryptEnvelopEx(dir_.File("plain").c_str(), TokenRecipient().c_str(), "", out);
  EXPECT_EQ(g_lastError, err::kOpenContainer);
  EXPECT_EQ(out.str(), "keep");
  EXPECT_FALSE(std::filesystem::exists(dir_.File("out")));
}

// A key library that lacks the cipher functions: no call through a stub,
// the library's code instead.
TEST(ContentKeySession, ALibraryWithoutTheCipherFunctionsIsRefused) {
  SkfSession session;
  ASSERT_EQ(session.library.Load("TestSkfOneKey.dll"), SkfLoad::kOk);
  // The library already lacks the cipher functions, but the missing device is reported first.
  EXPECT_EQ(SealingSessionCode(session), err::kOpenContainer) << "no device yet";
  // The value 1 merely stands for a handle that is not null, which takes the check past the device
  // and container to the functions.
  session.device = SkfDevice(session.fn(), reinterpret_cast<DEVHANDLE>(1));
  session.container = SkfContainer(session.fn(), reinterpret_cast<HCONTAINER>(1));
  EXPECT_EQ(SealingSessionCode(session), err::kInitGmLibrary);
  PrvKeyDecrypt_Fn decrypt = nullptr;
  EXPECT_EQ(OpeningSessionCode(session, decrypt), err::kInitGmLibrary);
  // The stand-in handles are no library's: let them go uncalled.
  session.Abandon();
}

using testsupport::OpenFault;
using testsupport::SealFault;

class SealFaults : public TextEnvelope, public ::testing::WithParamInterface<SealFault> {};

TEST_P(SealFaults, EndWithTheirCodeAndNoKeyHandleOpen) {
  ExpectSealFault(GetParam(), SM2EncryptEnvelop);
}

// Each fault names a function and which of its calls fails. SKF_Encrypt is called twice, first for
// the length and then for the data, so it has two rows with the same expected code.
INSTANTIATE_TEST_SUITE_P(Cases, SealFaults,
                         ::testing::Values(SealFault{"random", "SKF_GenRandom:1", err::kGenRandom},
                                           SealFault{"setKey", "SKF_SetSymmKey:1", err::kSetSessionKey},
                                           SealFault{"encryptInit", "SKF_EncryptInit:1", err::kEncryptInit},
                                           SealFault{"encryptLength", "SKF_Encrypt:1", err::kEncrypt},
                                           SealFault{"encryptData", "SKF_Encrypt:2", err::kEncrypt},
                                           SealFault{"wrap", "SKF_ExtECCEncrypt:1", err::kEnvelope}),
                         testsupport::FaultName<SealFault>);

class OpenFaults : public TextEnvelope, public ::testing::WithParamInterface<OpenFault> {};

TEST_P(OpenFaults, EndWithTheirCodeAndNoKeyHandleOpen) {
  // Sealed before the fault is set, so the fault strikes the opening alone.
  const std::string text = Seal("content", TokenRecipient());
  OpenRecipient();
  ExpectOpenFault(GetParam(), SM2DecryptEnvelop, text);
}

// The key refuses the first unwrapping until a PIN is given, so PrvKeyDecrypt:2 is the attempt
// after the dialog. A null PIN stands for a cancelled dialog, and "00000000" for a wrong PIN.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenFaults,
    ::testing::Values(OpenFault{"pinCancelled", "", nullptr, err::kOpenEnvelope, false},
                      OpenFault{"pinRefused", "", "00000000", err::kOpenEnvelope, false},
                      OpenFault{"unwrapAfterPin", "PrvKeyDecrypt:2", testsupport::kDemoPin, err::kOpenEnvelope, true},
                      OpenFault{"setKey", "SKF_SetSymmKey:1", testsupport::kDemoPin, err::kSetSessionKey, true},
                      OpenFault{"decryptInit", "SKF_DecryptInit:1", testsupport::kDemoPin, err::kDecryptInit, true},
                      OpenFault{"decryptLength", "SKF_Decrypt:1", testsupport::kDemoPin, err::kDecrypt, true},
                      OpenFault{"decryptData", "SKF_Decrypt:2", testsupport::kDemoPin, err::kDecrypt, true}),
    testsupport::FaultName<OpenFault>);

TEST_F(TextEnvelope, FilesRoundTripOneTextPerChunk) {
  // An empty file gives no text, and an exact chunk gives one with no empty text after it. 2 *
  // kChunk + 1 leaves a single byte for the third text.
  const struct {
    size_t size, texts;
  } cases[] = {{0, 0}, {5, 1}, {kChunk, 1}, {2 * kChunk + 1, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string in = Source(c.size), sealed = dir_.File("sealed"), opened = dir_.File("opened");
    ASSERT_EQ(SealFileFor(SM2EncryptEnvelopEx, in, sealed), 0);
    const std::vector<std::string> blocks = Blocks(sealed);
    ASSERT_EQ(blocks.size(), c.texts);
    for (size_t i = 0; i < blocks.size(); ++i) {
      // The last text has the full length too when the size is a multiple of the chunk, as with
      // the single text for kChunk bytes.
      if (i + 1 < blocks.size() || c.size % kChunk == 0) {
        EXPECT_EQ(blocks[i].size(), kBlockChars);
      }
      EXPECT_EQ(Split(blocks[i]).key.size(), 344u);
    }
    OpenRecipient();
    // With no texts there is no key to unwrap, so no PIN dialog appears and no answer is queued.
    if (c.texts) AnswerPin();
    g_lastError = err::kSign;
    EXPECT_EQ(SM2DecryptEnvelopEx(sealed.c_str(), opened.c_str()), 0);
    EXPECT_EQ(g_lastError, err::kSign) << "the code is left as it was";
    // Comparing inside EXPECT_TRUE keeps megabytes of content out of a failure message.
    EXPECT_TRUE(ReadFile(opened) == ReadFile(in)) << "byte for byte";
    SM2DecryptFinal();
  }
}

TEST_F(TextEnvelope, AFileIsEncipheredUnderOneKeyWrappedAnewForEachChunk) {
  const std::string in = Source(2 * kChunk + 1), sealed = dir_.File("sealed");
  ASSERT_EQ(SM2EncryptInit(), 0);
  CString out;
  SM2EncryptEnvelopEx(in.c_str(), recipient_.Base64().c_str(), sealed.c_str(), out);
  ASSERT_EQ(g_lastError, 0);
  const std::vector<std::string> blocks = Blocks(sealed);
  ASSERT_EQ(blocks.size(), 3u);
  const Parts first = Split(blocks[0]), last = Split(blocks[2]);
  // The key parts differ although the three unwrapped keys below are equal: the same key is
  // encrypted again for each text, with new randomness.
  EXPECT_NE(first.key, last.key);
  const Bytes key = PeerKey(first.key);
  EXPECT_EQ(PeerKey(Split(blocks[1]).key), key);
  EXPECT_EQ(PeerKey(last.key), key);
  EXPECT_EQ(Text(PeerSm4("ecb", key, {}, testsupport::FromBase64(last.content), true)), ReadFile(in).substr(2 * kChunk));
}

TEST_F(TextEnvelope, TextsOfAFileGoAfterWhatTheStringHeldAndKeepZeroBytes) {
  // The explicit length keeps the bytes after the zero, where a plain literal would end.
  WriteFile(dir_.File("zero"), std::string("ab\0cd", 5));
  ASSERT_EQ(SM2EncryptInit(), 0);
  CString out = "x";
  SM2EncryptEnvelopEx(dir_.File("zero").c_str(), TokenRecipient().c_str(), "", out);
  ASSERT_EQ(g_lastError, 0);
  ASSERT_EQ(out.str().substr(0, 1), "x");
  // Removes the "x" the string held before, since the texts were appended to it.
  const std::string text = out.str().substr(1);
  WriteFile(dir_.File("sealed"), text);
  OpenRecipient();
  AnswerPin();
  EXPECT_EQ(Open(text), "ab") << "the text ends at the first zero byte";
  EXPECT_EQ(SM2DecryptEnvelopEx(dir_.File("sealed").c_str(), dir_.File("opened").c_str()), 0);
  EXPECT_EQ(ReadFile(dir_.File("opened")), std::string("ab\0cd", 5)) << "the file holds every byte";
}

TEST_F(TextEnvelope, ABadMiddleTextEndsTheFileAfterTheFirstContent) {
  const std::string in = Source(2 * kChunk + 1), sealed = dir_.File("sealed"), opened = dir_.File("opened");
  ASSERT_EQ(SealFileFor(SM2EncryptEnvelopEx, in, sealed), 0);
  std::string all = ReadFile(sealed);
  // The second text starts at index kBlockChars, so the search from there finds its separator and
  // not the first text's.
  const size_t amp = all.find('&', kBlockChars);
  ASSERT_LT(amp, 2 * kBlockChars);
  // Overwriting the separator keeps the length, so the third text still starts where the reader
  // expects it and the middle one alone is broken.
  all[amp] = 'A';  // the middle text has no "&"
  WriteFile(sealed, all);
  OpenRecipient();
  AnswerPin();
  g_lastError = 0;
  EXPECT_EQ(SM2DecryptEnvelopEx(sealed.c_str(), opened.c_str()), -1);
  EXPECT_EQ(g_lastError, err::kParam);
  // The third text is intact, but its content must not appear in the output, because the failure
  // ends the run.
  EXPECT_TRUE(ReadFile(opened) == ReadFile(in).substr(0, kChunk)) << "the first chunk's content stays";
}

}  // namespace
