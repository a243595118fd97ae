// GMSM2EncryptEnvelopEx and GMSM2DecryptEnvelopEx on the demo token: files
// round-trip byte for byte across the chunk seams, one text per chunk, one
// PIN for a file; the same file is refused as input and output, and a
// failure leaves no output before the first text and the earlier texts
// after it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "frame/last_error.h"
#include "keys/skf_session.h"
#include "keysign.h"
#include "sm2/envelope/message_file.h"
#include "sm2/gm/gm_message_texts.h"
#include "support/gm_envelope_token.h"
#include "support/sm2_keys.h"

namespace {

using testsupport::ReadFile;
using testsupport::WriteFile;

// The size cases are set at the seams of this number of bytes. A source of exactly kChunk bytes
// must still make one text, and one byte more must make two, so it has to match the chunk size
// that the sealing code uses when no test overrides it.
constexpr size_t kChunk = 10485760;

class GMEnvelopeFiles : public testsupport::GMEnvelopeTokenTest {
 protected:
  void TearDown() override {
    // Some tests here lower the chunk to 64 bytes, and that setting lives outside the fixture. It
    // is cleared before the base teardown because the size cases count texts by kChunk and would
    // see far more of them if the 64 carried over.
    gm::testing::SetMessageFileChunk(0);
    GMEnvelopeTokenTest::TearDown();
  }

  // GMSM2EncryptEnvelopEx for the token's recipient, the session open.
  int Encrypt(const std::string& in, const std::string& out) { return SealFileFor(GMSM2EncryptEnvelopEx, in, out); }

  // The message texts of a file, as a reader finds them, and all that
  // follows the last.
  std::vector<std::string> Texts(const std::string& path, std::string* rest = nullptr) {
    // The whole file is held in memory and the reader is fed from it through a cursor. Reading
    // stops at the first answer other than kText, so a clean end and a malformed tail look the
    // same to the caller, and rest is what tells them apart.
    const std::string all = ReadFile(path);
    size_t at = 0;
    gm::MessageTextReader reader(all.size(), [&](char* out, size_t n) {
      all.copy(out, n, at);
      at += n;
      return 0;
    });
    std::vector<std::string> texts;
    std::string text;
    size_t read = 0;
    while (reader.Next(text) == gm::TextRead::kText) {
      texts.push_back(text);
      read += text.size();
    }
    // The remainder is counted from the sizes of the texts returned and not from the cursor. The
    // reader has to read bytes before it can reject them, so the cursor may already stand past the
    // start of the bytes that are no text.
    if (rest) *rest = all.substr(read);
    return texts;
  }
};

// The expected count is the size divided by kChunk, rounded up: 0 bytes give 0 texts, kChunk + 1
// gives 2, and 2 * kChunk + 1 gives 3.
struct SizeCase {
  const char* name;
  size_t size;
  size_t texts;
};

// GoogleTest finds this overload by the argument's type and names the case by it in failure
// messages. Without it, the parameter would be printed as raw bytes.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from GoogleTest's Test class, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second Test base.
class FileSizes : public GMEnvelopeFiles, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(FileSizes, RoundTripByteForByte) {
  const SizeCase& c = GetParam();
  const std::string source = Source(c.size);
  ASSERT_EQ(Encrypt(source, dir_.File("envelope")), 0);
  std::string rest;
  const std::vector<std::string> texts = Texts(dir_.File("envelope"), &rest);
  EXPECT_EQ(texts.size(), c.texts);
  EXPECT_EQ(rest, "") << "nothing between or after the texts";
  // The last text holds the one byte left over.
  EXPECT_TRUE(texts.size() < 2 || texts.back().size() < texts.front().size());
  // The encrypting side is closed before decryption starts, so the handles counted at the end
  // belong to the decryption.
  SM2EncryptFinal();

  AnswerPin();
  // A nonzero start value means that the 0 expected below was written by the call and is not left
  // over.
  g_lastError = 1;
  ASSERT_EQ(GMSM2DecryptEnvelopEx(dir_.File("envelope").c_str(), dir_.File("back").c_str()), 0);
  EXPECT_EQ(g_lastError, 0);
  // The contents are compared inside EXPECT_TRUE because EXPECT_EQ would print both files on a
  // mismatch, which is over 20 MB each for the largest case.
  EXPECT_TRUE(ReadFile(dir_.File("back")) == ReadFile(source));
  EXPECT_EQ(dialogs_->Shown().size(), c.texts ? 1u : 0u) << "one PIN for the whole file";
  // The count is 3 for one, two and three texts alike, so it would grow if a text opened something
  // that it did not close. An empty file asks for no PIN and opens nothing.
  EXPECT_EQ(token_.OpenHandles(), c.texts ? 3u : 0u) << "one session, no connection per text";
}

INSTANTIATE_TEST_SUITE_P(Sizes, FileSizes,
                         ::testing::Values(SizeCase{"empty", 0, 0}, SizeCase{"oneByte", 1, 1},
                                           SizeCase{"oneChunk", kChunk, 1}, SizeCase{"chunkAndOne", kChunk + 1, 2},
                                           SizeCase{"twoChunksAndOne", 2 * kChunk + 1, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(GMEnvelopeFiles, AnEmptySourceNeedsNoSession) {
  const std::string source = Source(0);
  CString out = "x";
  g_lastError = 1;
  // With an empty output path the envelope is appended to the CString argument. No texts means
  // nothing to append, so the "x" must come through unchanged.
  GMSM2EncryptEnvelopEx(source.c_str(), TokenRecipient().c_str(), "", out);
  EXPECT_EQ(g_lastError, 0);
  EXPECT_EQ(out.str(), "x");
  GMSM2EncryptEnvelopEx(source.c_str(), TokenRecipient().c_str(), dir_.File("envelope").c_str(), out);
  EXPECT_EQ(g_lastError, 0);
  EXPECT_EQ(ReadFile(dir_.File("envelope")), "");
  // Both calls succeeded without loading the session, so an empty source has to be recognised
  // before any token work begins.
  EXPECT_FALSE(g_skfSession.loaded());
}

TEST_F(GMEnvelopeFiles, TheSameFileIsRefusedAsInputAndOutput) {
  const std::string source = Source(100);
  const std::string before = ReadFile(source);
  // The link has a different path but leads to the same file. Comparing path strings would let it
  // through, and opening it for output would destroy the input.
  ASSERT_EQ(symlink(source.c_str(), dir_.File("link").c_str()), 0);
  for (const std::string& out : {source, dir_.File("link")}) {
    EXPECT_EQ(Encrypt(source, out), err::kOpenFile);
    EXPECT_EQ(ReadFile(source), before);
  }
  ASSERT_EQ(Encrypt(source, dir_.File("envelope")), 0);
  const std::string envelope = ReadFile(dir_.File("envelope"));
  g_lastError = 0;
  // Decryption answers -1 and puts the reason in g_lastError, whereas the Encrypt helper returns
  // the error code itself.
  EXPECT_EQ(GMSM2DecryptEnvelopEx(dir_.File("envelope").c_str(), dir_.File("envelope").c_str()), -1);
  EXPECT_EQ(g_lastError, err::kOpenFile);
  EXPECT_EQ(ReadFile(dir_.File("envelope")), envelope);
  g_lastError = 0;
  // An empty output path is refused here, because this call has no string argument that could take
  // the contents, as encryption has.
  EXPECT_EQ(GMSM2DecryptEnvelopEx(dir_.File("envelope").c_str(), ""), -1);
  EXPECT_EQ(g_lastError, err::kOpenFile);
  EXPECT_EQ(GMSM2DecryptEnvelopEx(dir_.File("missing").c_str(), dir_.File("back").c_str()), -1);
  EXPECT_EQ(g_lastError, err::kOpenFile);
  EXPECT_FALSE(std::filesystem::exists(dir_.File("back")));
  // Each of the decryptions above is turned down before the user is asked for a PIN.
  EXPECT_TRUE(dialogs_->Shown().empty());
}

TEST_F(GMEnvelopeFiles, AFailureAtTheFirstChunkLeavesNoOutput) {
  // With 64-byte chunks the 200 bytes split into 64 + 64 + 64 + 8, so more chunks would follow the
  // one that fails.
  gm::testing::SetMessageFileChunk(64);
  const std::string source = Source(200);
  WriteFile(dir_.File("old"), "what the file held");
  // The session is opened before the fault is set, so the fault strikes the sealing of the file
  // and not the opening of the session.
  ASSERT_EQ(SM2EncryptInit(), 0);
  setenv("SOFTSKF_FAULT", "SKF_Encrypt:1", 1);
  EXPECT_EQ(Encrypt(source, dir_.File("old")), err::kEncrypt);
  // The old contents survive, so the output may be opened for writing only once the first text is
  // ready. The case below shows the same for a path that did not exist: no empty file is left
  // there.
  EXPECT_EQ(ReadFile(dir_.File("old")), "what the file held");
  setenv("SOFTSKF_FAULT", "SKF_EncryptInit:1", 1);
  EXPECT_EQ(Encrypt(source, dir_.File("new")), err::kEncryptInit);
  EXPECT_FALSE(std::filesystem::exists(dir_.File("new")));

  // The fault is lifted first, so the decryption below can fail only on account of its input.
  unsetenv("SOFTSKF_FAULT");
  WriteFile(dir_.File("bad"), "MIIB!!!!");
  EXPECT_EQ(GMSM2DecryptEnvelopEx(dir_.File("bad").c_str(), dir_.File("old").c_str()), -1);
  EXPECT_EQ(g_lastError, err::kParseGmEnvelope);
  EXPECT_EQ(ReadFile(dir_.File("old")), "what the file held");
}

TEST_F(GMEnvelopeFiles, AFailureAtALaterChunkKeepsTheTextsBeforeIt) {
  gm::testing::SetMessageFileChunk(64);
  const std::string source = Source(3 * 64);
  ASSERT_EQ(SM2EncryptInit(), 0);
  // The fault names a token call and which call is to fail. The session key is exported once for
  // each chunk, so the third chunk of the three fails and two texts are already in the file.
  setenv("SOFTSKF_FAULT", "SKF_ECCExportSessionKey:3", 1);
  EXPECT_EQ(Encrypt(source, dir_.File("envelope")), err::kSetSessionKey);
  std::string rest;
  EXPECT_EQ(Texts(dir_.File("envelope"), &rest).size(), 2u);
  // An empty remainder means that the failed chunk wrote nothing, not even part of a text.
  EXPECT_EQ(rest, "");
  unsetenv("SOFTSKF_FAULT");
  CString out = "x";
  setenv("SOFTSKF_FAULT", "SKF_Encrypt:4", 1);
  GMSM2EncryptEnvelopEx(source.c_str(), TokenRecipient().c_str(), "", out);
  EXPECT_EQ(g_lastError, err::kEncrypt);
  // The caller's own prefix must still be there after the failure. It is cut off on the next line,
  // because Texts expects a message at the first character.
  ASSERT_EQ(out.str().substr(0, 1), "x");
  WriteFile(dir_.File("appended"), out.str().substr(1));
  EXPECT_EQ(Texts(dir_.File("appended"), &rest).size(), 1u) << "the first chunk's text appended";
  EXPECT_EQ(rest, "");
  unsetenv("SOFTSKF_FAULT");
  SM2EncryptFinal();

  // Two texts and then what is no text: the contents of the two stay.
  WriteFile(dir_.File("broken"), ReadFile(dir_.File("envelope")) + "AAAA");
  AnswerPin();
  EXPECT_EQ(GMSM2DecryptEnvelopEx(dir_.File("broken").c_str(), dir_.File("back").c_str()), -1);
  EXPECT_EQ(g_lastError, err::kParseGmEnvelope);
  // Two chunks of 64 bytes were opened before the bad tail was reached, so the first 128 bytes of
  // the source remain although the call reports failure.
  EXPECT_EQ(ReadFile(dir_.File("back")), ReadFile(source).substr(0, 2 * 64));
}

}  // namespace
