// CGzipCompressor and CGzipDecompressor, against the gzip tool.
#include <gtest/gtest.h>

#include <openssl/rand.h>

#include <string>

#include "codecs/gzip.h"
#include "support/process.h"

namespace {

using testsupport::ShellQuote;

// The member holds zero bytes, so the string is built from pointer and length. It is a copy,
// because the compressor and its buffer go away on return.
std::string Compress(const std::string& data) {
  CGzipCompressor gz(reinterpret_cast<const BYTE*>(data.data()), static_cast<int>(data.size()));
  return std::string(reinterpret_cast<const char*>(gz.Buffer()), static_cast<size_t>(gz.Length()));
}

struct Result {
  std::string out;
  GzipStatus status;
  int membersLength;
};

// Runs the input through the decompressor and copies the result out before the object goes away.
// The null check does not stop the function, and the next line reads through the pointer, so pass
// only input that yields a buffer. An empty string does; the null input case builds its
// decompressor directly instead.
Result Decompress(const std::string& gz, size_t maxOutput = CGzipDecompressor::kDefaultMaxOutput) {
  CGzipDecompressor d(reinterpret_cast<const BYTE*>(gz.data()), static_cast<unsigned>(gz.size()), maxOutput);
  EXPECT_NE(d.Buffer(), nullptr);
  EXPECT_EQ(d.Buffer()[d.Length()], 0);  // the output is followed by a zero byte
  return {std::string(reinterpret_cast<const char*>(d.Buffer()), static_cast<size_t>(d.Length())), d.Status(),
          d.MembersLength()};
}

// Random bytes hardly shrink, so they exercise the path where compression gains nothing.
std::string Random(size_t n) {
  std::string data(n, '\0');
  RAND_bytes(reinterpret_cast<unsigned char*>(data.data()), static_cast<int>(n));
  return data;
}

// Text that compresses well, with some noise.
std::string Compressible(size_t n) {
  std::string data;
  // The number runs from 0 to 96 and starts over, so the text repeats every 1445 bytes (10 records
  // of 14 bytes and 87 of 15), well within deflate's 32 KiB window.
  for (size_t i = 0; data.size() < n; ++i) data += "seal record " + std::to_string(i % 97) + ";";
  data.resize(n);
  return data;
}

TEST(Gzip, EmptyInputIsAHeaderAnEmptyStreamAndAZeroTrailer) {
  const std::string gz = Compress("");
  // Ten header bytes, the two bytes 03 00 of an empty final block, then CRC and length, both zero.
  // The explicit 20 is needed because the literal contains zero bytes and would otherwise end at
  // the first one.
  EXPECT_EQ(gz, std::string("\x1f\x8b\x08\0\0\0\0\0\0\0\x03\0\0\0\0\0\0\0\0\0", 20));
  const Result r = Decompress(gz);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.status, GzipStatus::kOk);

  // A length of -1 means the text ends at its zero byte. A null pointer yields no buffer and
  // length 0 in both classes, whatever length is passed.
  CGzipCompressor text(reinterpret_cast<const BYTE*>("abc"), -1);
  EXPECT_EQ(Decompress(std::string(reinterpret_cast<const char*>(text.Buffer()), text.Length())).out, "abc");
  CGzipCompressor none(nullptr, 5);
  EXPECT_EQ(none.Buffer(), nullptr);
  EXPECT_EQ(none.Length(), 0);
  CGzipDecompressor nothing(nullptr, 5);
  EXPECT_EQ(nothing.Buffer(), nullptr);
  EXPECT_EQ(nothing.Length(), 0);
}

TEST(Gzip, OurMembersPassTheGzipTool) {
  if (!testsupport::HaveTool("gzip")) GTEST_SKIP() << "gzip missing";
  // 70000 random bytes are more than the 65535 one stored deflate block can hold, so that case
  // cannot fit in a single stored block.
  for (const std::string& data : {std::string(), std::string("x"), Compressible(100 * 1024), Random(70000),
                                  Compressible(3 << 20)}) {
    SCOPED_TRACE(data.size());
    const std::string gz = Compress(data);
    EXPECT_EQ(gz.substr(0, 10), std::string("\x1f\x8b\x08\0\0\0\0\0\0\0", 10));
    EXPECT_EQ(testsupport::Run("gzip -t", gz).exitCode, 0);
    const auto back = testsupport::Run("gunzip -c", gz);
    EXPECT_EQ(back.exitCode, 0);
    EXPECT_EQ(back.out, data);
    const Result r = Decompress(gz);
    EXPECT_EQ(r.status, GzipStatus::kOk);
    EXPECT_EQ(r.out, data);
  }
}

TEST(Gzip, ReadsTheGzipToolsMembersWithNameAndTwoInARow) {
  if (!testsupport::HaveTool("gzip")) GTEST_SKIP() << "gzip missing";
  testsupport::TempDir dir;
  const std::string first = Compressible(50000), second = Random(3000);
  testsupport::WriteFile(dir.File("seal-one.bin"), first);
  testsupport::WriteFile(dir.File("seal-two.bin"), second);
  const auto named = testsupport::Run("cd " + ShellQuote(dir.path()) + " && gzip -c -9 seal-one.bin");
  ASSERT_EQ(named.exitCode, 0);
  // Makes sure the tool really wrote a name; without the flag the test would pass without skipping
  // one.
  ASSERT_TRUE(named.out[3] & 8);  // FNAME
  Result r = Decompress(named.out);
  EXPECT_EQ(r.status, GzipStatus::kOk);
  EXPECT_EQ(r.out, first);

  // Both commands write to the same output, so the second member starts right after the trailer of
  // the first.
  const auto two = testsupport::Run("cd " + ShellQuote(dir.path()) + " && gzip -c seal-one.bin && gzip -c -1 seal-two.bin");
  r = Decompress(two.out);
  EXPECT_EQ(r.status, GzipStatus::kOk);
  EXPECT_EQ(r.out, first + second);
  // An empty member between two others adds nothing and does not end the reading.
  EXPECT_EQ(Decompress(Compress("ab") + Compress("") + Compress("cd")).out, "abcd");
}

// FEXTRA, FNAME, FCOMMENT and FHCRC are skipped.
TEST(Gzip, SkipsEveryOptionalHeaderField) {
  const std::string member = Compress("payload");
  std::string gz = member.substr(0, 10);
  // FEXTRA, FNAME, FCOMMENT and FHCRC in that order, 0x1E together.
  gz[3] = 4 | 8 | 16 | 2;
  // The fields must stand in this order: a little-endian length of 3 with its three bytes, two
  // texts that end in zero, and two bytes for the header CRC. Those two are not computed from the
  // header.
  gz += std::string("\x03\0abc", 5) + std::string("name\0", 5) + std::string("comment\0", 8) + "\x12\x34";
  gz += member.substr(10);
  const Result r = Decompress(gz);
  EXPECT_EQ(r.status, GzipStatus::kOk);
  EXPECT_EQ(r.out, "payload");
}

TEST(Gzip, InputWithoutTheMagicIsCopied) {
  // A lone 0x1F is only half of the magic, so it counts as plain data, as does empty input.
  for (const std::string& plain : {std::string("MIIB plain Base64 text"), std::string("\x1f", 1), std::string()}) {
    const Result r = Decompress(plain);
    EXPECT_EQ(r.out, plain);
    EXPECT_EQ(r.status, GzipStatus::kCopied);
    EXPECT_EQ(r.membersLength, 0);
  }
  const Result tail = Decompress(Compress("member") + "tail");
  EXPECT_EQ(tail.out, "membertail");
  EXPECT_EQ(tail.status, GzipStatus::kCopied);
  EXPECT_EQ(tail.membersLength, 6);  // the member's output, before the copied tail
  // 3 + 3 = 6: the length sums the output of all members, not just the last.
  EXPECT_EQ(Decompress(Compress("one") + Compress("two")).membersLength, 6);
}

// Damage is visible in the status; the output follows the read rules.
TEST(Gzip, DamageIsReportedBesideTheOutput) {
  const std::string data = Compressible(40000);
  const std::string gz = Compress(data);
  const std::string next = Compress("next");
  struct Case {
    const char* name;
    std::string input;
    GzipStatus status;
    std::string out;
  };
  std::string method9 = gz, reserved = gz, badCrc = gz + next, badLength = gz + next, corrupt = gz;
  method9[2] = 9;
  reserved[3] = 0x20;
  // The trailer is the last eight bytes: CRC first, then length, so size - 8 hits the CRC and size
  // - 1 the length. A wrong CRC ends the reading after this member's data, while after a wrong
  // length the next member is still read, yet the status stays kBadTrailer.
  badCrc[gz.size() - 8] ^= 1;
  badLength[gz.size() - 1] ^= 1;
  corrupt[10] = static_cast<char>(0xFF);  // block type 3 does not exist
  const Case cases[] = {
      {"method 9", method9, GzipStatus::kBadHeader, ""},
      {"reserved flag", reserved, GzipStatus::kBadHeader, ""},
      {"short header", gz.substr(0, 7), GzipStatus::kTruncated, ""},
      {"name without its end", gz.substr(0, 3) + "\x08" + gz.substr(4, 6) + "na", GzipStatus::kTruncated, ""},
      {"altered CRC", badCrc, GzipStatus::kBadTrailer, data},
      {"altered length", badLength, GzipStatus::kBadTrailer, data + "next"},
      {"trailer cut", gz.substr(0, gz.size() - 3), GzipStatus::kTruncated, data},
      {"second member with method 9", gz + next.substr(0, 2) + "\x09" + next.substr(3), GzipStatus::kBadHeader, data},
      {"corrupt data", corrupt, GzipStatus::kCorrupt, ""},
  };
  for (const auto& c : cases) {
    const Result r = Decompress(c.input);
    EXPECT_EQ(r.status, c.status) << c.name;
    EXPECT_EQ(r.out, c.out) << c.name;
  }
  // Compressed data cut short: a prefix of the data and the status.
  const Result cut = Decompress(gz.substr(0, gz.size() / 2));
  EXPECT_EQ(cut.status, GzipStatus::kTruncated);
  // Strictly shorter, so the prefix check below cannot pass on complete output.
  EXPECT_LT(cut.out.size(), data.size());
  EXPECT_EQ(cut.out, data.substr(0, cut.out.size()));
}

TEST(Gzip, OutputStopsAtTheCallersLimit) {
  const std::string data = Compressible(200000);
  const std::string gz = Compress(data);
  Result r = Decompress(gz, 100000);
  EXPECT_EQ(r.status, GzipStatus::kTooLarge);
  EXPECT_EQ(r.out, data.substr(0, 100000));
  // A limit equal to the data size is enough; kTooLarge is for output that would go past it.
  r = Decompress(gz, data.size());
  EXPECT_EQ(r.status, GzipStatus::kOk);
  EXPECT_EQ(r.out, data);
  // Copied input obeys the limit too: 5 of the 10 bytes come out.
  r = Decompress("plain text", 5);
  EXPECT_EQ(r.status, GzipStatus::kTooLarge);
  EXPECT_EQ(r.out, "plain");
  // A small bomb: 64 MiB of zeros from about 64 KiB.
  const std::string bomb = Compress(std::string(64 << 20, '\0'));
  // Deflate shrinks by at most about 1032 to 1, so 64 MiB of zeros still take some 65000 bytes.
  EXPECT_LT(bomb.size(), 100000u);
  r = Decompress(bomb, 1 << 20);
  EXPECT_EQ(r.status, GzipStatus::kTooLarge);
  EXPECT_EQ(r.out.size(), size_t{1} << 20);
}

}  // namespace
