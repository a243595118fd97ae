// MessageTextLength and MessageTextReader: message texts back to back, cut
// where each one's DER header says it ends.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frame/file_forms.h"
#include "sm2/gm/gm_message_texts.h"
#include "support/gm_messages.h"
#include "support/process.h"

namespace {

using gm::MessageTextReader;
using gm::TextRead;
using testsupport::Base64;
using testsupport::Bytes;

// A SEQUENCE around content bytes with the header given.
Bytes Der(const Bytes& header, size_t contentSize, uint8_t fill = 0x41) {
  // The header is copied as given and is not checked against contentSize. Tests use this to build
  // messages whose length field claims more or less than what follows.
  Bytes der = header;
  der.resize(header.size() + contentSize, fill);
  return der;
}

// The minimal header of a SEQUENCE of n content bytes.
Bytes Header(size_t n) {
  // Lengths below 0x80 fit in the single length octet. From 128 on, that octet holds 0x80 plus the
  // number of length octets that follow.
  if (n < 0x80) return {0x30, static_cast<uint8_t>(n)};
  Bytes octets;
  // The low octet is taken first and each later one is inserted in front, which gives big-endian
  // order without leading zeros. For n = 300 the octets are 01 2C and the header is 30 82 01 2C.
  for (size_t v = n; v; v >>= 8) octets.insert(octets.begin(), static_cast<uint8_t>(v));
  Bytes h = {0x30, static_cast<uint8_t>(0x80 | octets.size())};
  h.insert(h.end(), octets.begin(), octets.end());
  return h;
}

std::string Text(size_t contentSize) { return Base64(Der(Header(contentSize), contentSize)); }

// The texts cut from a source together with the answer that ended the reading, which tells a clean
// end from malformed input or a failed read.
struct Split {
  std::vector<std::string> texts;
  TextRead last;
};

// The reader over a source in memory, until it stops.
Split SplitAll(const std::string& source) {
  size_t at = 0;
  MessageTextReader reader(source.size(), [&](char* out, size_t n) {
    // A request past the end is refused, so a reader that asks for too much ends in kReadFailed
    // and fails the comparison. The cursor does not pass the size, so the subtraction cannot wrap.
    if (n > source.size() - at) return -1;
    std::memcpy(out, source.data() + at, n);
    at += n;
    return 0;
  });
  Split s;
  std::string text;
  while ((s.last = reader.Next(text)) == TextRead::kText) s.texts.push_back(text);
  return s;
}

TEST(GMMessageTexts, SplitsWhereEachHeaderSays) {
  // The sizes cover the three Base64 paddings and several header lengths. Text(0) is 2 bytes and
  // ends in one "=", Text(1) is 3 bytes with no padding, and Text(2) is 4 bytes with two. 127 and
  // 128 lie on either side of the short form, and 70000 needs three length octets.
  const std::string a = Text(0), b = Text(1), c = Text(2), d = Text(127), e = Text(128), f = Text(300), g = Text(70000);
  // Five content bytes would fit the short form. DER forbids these longer spellings, but the
  // reader only cuts the texts apart and must accept them.
  const std::string noncanonical81 = Base64(Der({0x30, 0x81, 0x05}, 5));
  const std::string noncanonical84 = Base64(Der({0x30, 0x84, 0x00, 0x00, 0x00, 0x05}, 5));
  const std::string headOnly = Base64({0x30, 0x82, 0x00, 0x00});  // 8 characters, all header
  // The header claims 10 content bytes, so the text ends after 12 bytes, or 16 characters, though
  // 22 bytes were encoded. The reader hands out those 16 characters and then meets filler that
  // does not start a SEQUENCE.
  const std::string lyingShort = Base64(Der({0x30, 0x0A}, 20));
  // The header claims 256 content bytes, which makes 260 in all and 4 * 87 = 348 characters. Only
  // 14 bytes, or 20 characters, are there, so the text must be refused and not returned short.
  std::string lyingLong = Base64(Der({0x30, 0x82, 0x01, 0x00}, 10));
  // Four characters are one whole Base64 group, so what is left still decodes. The shortfall shows
  // only against the header: 404 characters are present where 408 are due.
  const std::string truncated = f.substr(0, f.size() - 4);
  const struct {
    const char* what;
    std::string source;
    std::vector<std::string> texts;
    TextRead last;
  } cases[] = {
      {"nothing", "", {}, TextRead::kEnd},
      {"one text", g, {g}, TextRead::kEnd},
      {"several, every padding and length form",
       a + b + c + d + e + f + g + a,
       {a, b, c, d, e, f, g, a},
       TextRead::kEnd},
      {"a four-character text first", a + g, {a, g}, TextRead::kEnd},
      {"lengths in needless long forms",
       noncanonical81 + noncanonical84 + b,
       {noncanonical81, noncanonical84, b},
       TextRead::kEnd},
      {"a text that is all header", headOnly + b, {headOnly, b}, TextRead::kEnd},
      {"a length that claims more than there is", b + lyingLong, {b}, TextRead::kMalformed},
      {"a length that claims less than there is", lyingShort, {lyingShort.substr(0, 16)}, TextRead::kMalformed},
      {"truncated", e + truncated, {e}, TextRead::kMalformed},
      {"a partial head", b + "MII", {b}, TextRead::kMalformed},
      {"a line break after the texts", b + c + "\n", {b, c}, TextRead::kMalformed},
      {"a line break inside the head", "MA\r\nA=", {}, TextRead::kMalformed},
      {"indefinite length", Base64({0x30, 0x80, 0x00, 0x00}), {}, TextRead::kMalformed},
      {"five length octets", Base64(Der({0x30, 0x85, 0x00, 0x00, 0x00, 0x00, 0x01}, 1)), {}, TextRead::kMalformed},
      {"not a SEQUENCE", Base64(Der({0x31, 0x01}, 1)), {}, TextRead::kMalformed},
      {"not Base64", "@@@@@@@@", {}, TextRead::kMalformed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Split s = SplitAll(c.source);
    EXPECT_EQ(s.texts, c.texts);
    EXPECT_EQ(s.last, c.last);
  }
}

TEST(GMMessageTexts, LengthFromTheHead) {
  // The expected length is the number of characters of the whole text, with the DER size rounded
  // up to groups of three bytes. A header of 30 81 05 means 3 + 5 = 8 bytes, hence 12 characters.
  // No value means that the head is too short to hold the complete header. The largest four-octet
  // length gives 5726623068 characters, which is more than 32 bits can hold, so the arithmetic has
  // to be done in 64 bits.
  const struct {
    std::string head;
    std::optional<uint64_t> length;
  } cases[] = {
      {"MAA=", 4},
      {"MAA=MIIB", 4},  // what follows the text is not looked at
      {"MAA", std::nullopt},
      {"MIEF", 12},            // 30 81 05: four characters hold the header
      {"MIIB", std::nullopt},  // 30 82 needs eight characters
      {Base64({0x30, 0x82, 0x01, 0x00, 0x00, 0x00}), 4 * ((4 + 256 + 2) / 3)},
      {Base64({0x30, 0x84, 0xFF, 0xFF, 0xFF, 0xFF}), 4 * ((6 + 0xFFFFFFFFull + 2) / 3)},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(gm::MessageTextLength(c.head), c.length) << c.head;
}

TEST(GMMessageTexts, ReadFailuresStay) {
  const std::string source = Text(10) + Text(300);
  int calls = 0;
  size_t at = 0;
  MessageTextReader reader(source.size(), [&](char* out, size_t n) {
    // Two calls are let through, which suffices for the first text: its head and then the
    // remainder. The third call, for the second text, fails.
    if (++calls > 2) return -10101025;  // the source fails after the first text
    std::memcpy(out, source.data() + at, n);
    at += n;
    return 0;
  });
  std::string text;
  EXPECT_EQ(reader.Next(text), TextRead::kText);
  EXPECT_EQ(text, Text(10));
  // The source's own error code is not passed on. The caller learns just that a read failed, which
  // must stay distinct from kMalformed, since the bytes were never seen.
  EXPECT_EQ(reader.Next(text), TextRead::kReadFailed);
  EXPECT_EQ(reader.Next(text), TextRead::kReadFailed);
}

// As the file forms read: from a file, through frame::File.
TEST(GMMessageTexts, ReadsAFileTextByText) {
  testsupport::TempDir dir;
  // The long text stands between two short ones, so a reader that took too many or too few bytes
  // for it would spoil the third. With its 5-byte header it is 200005 bytes, or 266676 characters.
  const std::vector<std::string> texts = {Text(5), Text(200000), Text(3)};
  testsupport::WriteFile(dir.File("texts"), texts[0] + texts[1] + texts[2]);
  frame::File file;
  ASSERT_EQ(file.OpenInput(dir.File("texts")), 0);
  // The result of File::Read is passed straight on as the source's answer, where 0 means success.
  // The reader refers to the file through the lambda, so the file must outlive it.
  MessageTextReader reader(static_cast<uint64_t>(file.Size()), [&](char* out, size_t n) { return file.Read(out, n); });
  std::vector<std::string> read;
  std::string text;
  while (reader.Next(text) == TextRead::kText) read.push_back(text);
  EXPECT_EQ(read, texts);
  // The loop has already used up the first kEnd, so this call shows that the answer stays the same
  // when the reader is asked again.
  EXPECT_EQ(reader.Next(text), TextRead::kEnd);
}

}  // namespace
