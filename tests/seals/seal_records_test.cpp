// The record walk of a plain seal body, and the pictures' passwords.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "codecs/md5.h"
#include "seals/open_seal.h"
#include "seals/seal_password.h"
#include "seals/seal_records.h"
#include "support/seal_fixture.h"

namespace {

using testsupport::Bytes;
using testsupport::BodyOf;
using testsupport::Record;

// Picture 10, its password record, picture 20, a record of type 5 owned by
// 20, the end record.
const Bytes kBody = BodyOf({Record(300, 10, 1, 1), Record(32, 11, 10, 80, 4), Record(296, 20, 1, 1),
                            Record(24, 21, 20, 5)});
constexpr size_t kAt[] = {8, 308, 340, 636};  // offsets of the four records

struct Search {
  const char* name;
  WORD typeLow, typeHigh;
  DWORD id, owner;
  int after;   // index of the record to start after, -1 from the start
  int result;  // index of the record found, -1 none
};

const Search kSearches[] = {
    {"first record", 0, 0, 0, 0, -1, 0},
    {"after the first", 0, 0, 0, 0, 0, 1},
    {"after the last", 0, 0, 0, 0, 3, -1},
    {"first picture", 1, 1, 0, 0, -1, 0},
    {"next picture", 1, 1, 0, 0, 0, 2},
    {"no picture after the last", 1, 1, 0, 0, 2, -1},
    {"picture by id", 1, 1, 20, 0, -1, 2},
    {"password of 10", 80, 80, 0, 10, -1, 1},
    {"password of 20", 80, 80, 0, 20, -1, -1},
    {"type range", 2, 100, 0, 0, -1, 1},
    {"type range after", 2, 100, 0, 0, 1, 3},
    {"owner without type", 0, 0, 0, 20, -1, 3},
    {"missing id", 0, 0, 99, 0, -1, -1},
    {"the end record's type", 117, 117, 0, 0, -1, -1},
    {"the end record's id", 0, 0, 0, 0, 3, -1},
};

class SealRecordSearch : public ::testing::TestWithParam<Search> {};

TEST_P(SealRecordSearch, FindsTheRecord) {
  const Search& s = GetParam();
  const BYTE* after = s.after < 0 ? nullptr : kBody.data() + kAt[s.after];
  const BYTE* found = FindSealRecord(s.typeLow, s.typeHigh, s.id, s.owner, after, kBody);
  EXPECT_EQ(found, s.result < 0 ? nullptr : kBody.data() + kAt[s.result]);
}

INSTANTIATE_TEST_SUITE_P(Searches, SealRecordSearch, ::testing::ValuesIn(kSearches), [](const auto& info) {
  std::string name = info.param.name;
  for (char& c : name) {
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
});

TEST(SealRecords, PicturesOfTheOpenBody) {
  testsupport::SealScope scope;
  EXPECT_EQ(FindSealPictureRecord(0, nullptr), nullptr);  // nothing open
  g_sealBody = kBody;
  const BYTE* first = FindSealPictureRecord(0, nullptr);
  ASSERT_EQ(first, g_sealBody.data() + 8);
  const BYTE* second = FindSealPictureRecord(0, first);
  EXPECT_EQ(second, g_sealBody.data() + 340);
  EXPECT_EQ(FindSealPictureRecord(0, second), nullptr);
  EXPECT_EQ(FindSealPictureRecord(20, nullptr), second);
  EXPECT_EQ(FindSealPictureRecord(11, nullptr), nullptr);  // a password record's id
  // `after` outside the body, or not at a whole record.
  EXPECT_EQ(FindSealPictureRecord(0, kBody.data() + 8), nullptr);
  EXPECT_EQ(FindSealPictureRecord(0, g_sealBody.data() + 2), nullptr);
  EXPECT_EQ(FindSealPictureRecord(0, g_sealBody.data() + g_sealBody.size()), nullptr);
}

// Bodies whose second record is malformed: the walk ends there, the first
// record is still found, and nothing past the body is read.
struct Malformed {
  const char* name;
  Bytes body;
};

Bytes WithoutEnd(Bytes body) {
  body.resize(body.size() - 14);
  return body;
}

Bytes SizeField(Bytes body, uint32_t size) {
  body[0] = static_cast<BYTE>(size);
  body[1] = static_cast<BYTE>(size >> 8);
  return body;
}

const Malformed kMalformed[] = {
    {"record below 14 bytes", BodyOf({Record(20, 3, 1, 5), Record(13, 4, 1, 5)})},
    {"record of 0 bytes", BodyOf({Record(20, 3, 1, 5), Record(0, 4, 1, 5)})},
    {"head below 16 bytes", BodyOf({Record(20, 3, 1, 5), Record(15, 4, 1, 5)})},
    {"picture below 296 bytes", BodyOf({Record(20, 3, 1, 5), Record(295, 4, 1, 1)})},
    {"password below 32 bytes", BodyOf({Record(20, 3, 1, 5), Record(31, 4, 1, 80, 4)})},
    {"record past the body", SizeField(BodyOf({Record(20, 3, 1, 5), Record(40, 4, 1, 5)}), 8 + 20 + 30)},
    {"no end record", WithoutEnd(BodyOf({Record(20, 3, 1, 5)}))},
    {"end record cut short", SizeField(BodyOf({Record(20, 3, 1, 5)}), 8 + 20 + 13)},
    {"size field beyond the bytes", SizeField(WithoutEnd(BodyOf({Record(20, 3, 1, 5)})), 1000)},
};

class SealRecordWalk : public ::testing::TestWithParam<Malformed> {};

TEST_P(SealRecordWalk, EndsAtAMalformedRecord) {
  // A copy of exactly the body's bytes, so that the sanitizer sees any read past it.
  const Bytes body = GetParam().body;
  const BYTE* first = FindSealRecord(0, 0, 0, 0, nullptr, body);
  EXPECT_EQ(first, body.data() + 8);
  EXPECT_EQ(FindSealRecord(0, 0, 4, 0, nullptr, body), nullptr);
  EXPECT_EQ(FindSealRecord(0, 0, 0, 0, first, body), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Bodies, SealRecordWalk, ::testing::ValuesIn(kMalformed), [](const auto& info) {
  std::string name = info.param.name;
  for (char& c : name) {
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
});

TEST(SealRecords, NoWalkWithoutABody) {
  const Bytes head(7, 0);
  EXPECT_EQ(FindSealRecord(0, 0, 0, 0, nullptr, {}), nullptr);
  EXPECT_EQ(FindSealRecord(0, 0, 0, 0, nullptr, head), nullptr);
}

// A picture with a password record of the given flags holding the MD5 of
// "secret", and what CheckSealPassword says to a password and fallback.
struct PasswordCase {
  const char* name;
  bool hasRecord;
  WORD flags;
  const char* password;
  int fallback;
  int result;
};

const PasswordCase kPasswords[] = {
    {"no password record", false, 0, nullptr, 0, 1},
    {"record without bit 4", true, 0x0003, "wrong", 0, 1},
    {"bit 4 among others", true, 0x00F4, nullptr, 0, 0},
    {"value 4, right password", true, 4, "secret", 0, 1},
    {"value 4, wrong password", true, 4, "Secret", 0, 0},
    {"value 4, wrong password, fallback", true, 4, "Secret", 1, 1},
    {"value 4, no password", true, 4, nullptr, 0, 0},
    {"value 4, no password, fallback", true, 4, nullptr, 7, 1},
    {"value 4, empty password", true, 4, "", 0, 0},
    {"bit 4 with bit 8, right password", true, 12, "secret", 0, 1},
};

class SealPassword : public ::testing::TestWithParam<PasswordCase> {};

TEST_P(SealPassword, SaysWhetherThePictureMayBeShown) {
  const PasswordCase& c = GetParam();
  testsupport::SealScope scope;
  Bytes password = Record(32, 31, 10, 80, c.flags);
  Md5Digest(password.data() + 16, reinterpret_cast<const BYTE*>("secret"), 6);
  // Another picture's protected record comes first: it is not this picture's.
  Bytes others = Record(32, 30, 99, 80, 4);
  g_sealBody = c.hasRecord ? BodyOf({others, Record(300, 10, 1, 1), password}) : BodyOf({others, Record(300, 10, 1, 1)});
  const BYTE* picture = FindSealPictureRecord(10, nullptr);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(CheckSealPassword(picture, c.password, c.fallback), c.result);
}

INSTANTIATE_TEST_SUITE_P(Cases, SealPassword, ::testing::ValuesIn(kPasswords), [](const auto& info) {
  std::string name = info.param.name;
  for (char& c : name) {
    if (!isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
});

TEST(SealPasswordEdge, NoPictureIsNeverShown) {
  testsupport::SealScope scope;
  EXPECT_EQ(CheckSealPassword(nullptr, "secret", 1), 0);
}

TEST(SealPasswordEdge, AShortPasswordRecordIsNotRead) {
  testsupport::SealScope scope;
  // 31 bytes: the digest would reach past the record; the walk ends there.
  g_sealBody = BodyOf({Record(300, 10, 1, 1), Record(31, 11, 10, 80, 4)});
  EXPECT_EQ(CheckSealPassword(g_sealBody.data() + 8, "secret", 0), 1);
}

}  // namespace
