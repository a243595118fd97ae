// The record walk of a plain seal body, and the pictures' passwords.
#include "seals/seal_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "codecs/md5.h"
#include "seals/open_seal.h"
#include "seals/seal_password.h"
#include "support/seal_fixture.h"

namespace {

using testsupport::BodyOf;
using testsupport::Bytes;
using testsupport::Record;

// Picture 10, its password record, picture 20, a record of type 5 owned by
// 20, the end record.
const Bytes kBody =
    BodyOf({Record(300, 10, 1, 1), Record(32, 11, 10, 80, 4), Record(296, 20, 1, 1), Record(24, 21, 20, 5)});
constexpr size_t kAt[] = {8, 308, 340, 636};  // offsets of the four records

struct Search {
  const char* name;
  WORD typeLow, typeHigh;
  DWORD id, owner;
  int after;   // index of the record to start after, -1 from the start
  int result;  // index of the record found, -1 none
};

const Search kSearches[] = {
    {"firstRecord", 0, 0, 0, 0, -1, 0},      {"afterTheFirst", 0, 0, 0, 0, 0, 1},
    {"afterTheLast", 0, 0, 0, 0, 3, -1},     {"firstPicture", 1, 1, 0, 0, -1, 0},
    {"nextPicture", 1, 1, 0, 0, 0, 2},       {"noPictureAfterTheLast", 1, 1, 0, 0, 2, -1},
    {"pictureById", 1, 1, 20, 0, -1, 2},     {"passwordOf10", 80, 80, 0, 10, -1, 1},
    {"passwordOf20", 80, 80, 0, 20, -1, -1}, {"typeRange", 2, 100, 0, 0, -1, 1},
    {"typeRangeAfter", 2, 100, 0, 0, 1, 3},  {"ownerWithoutType", 0, 0, 0, 20, -1, 3},
    {"missingId", 0, 0, 99, 0, -1, -1},      {"theEndRecordSType", 117, 117, 0, 0, -1, -1},
    {"theEndRecordSId", 0, 0, 0, 0, 3, -1},
};

class SealRecordSearch : public ::testing::TestWithParam<Search> {};

TEST_P(SealRecordSearch, FindsTheRecord) {
  const Search& s = GetParam();
  const BYTE* after = s.after < 0 ? nullptr : kBody.data() + kAt[s.after];
  const BYTE* found = FindSealRecord(s.typeLow, s.typeHigh, s.id, s.owner, after, kBody);
  EXPECT_EQ(found, s.result < 0 ? nullptr : kBody.data() + kAt[s.result]);
}

INSTANTIATE_TEST_SUITE_P(Searches, SealRecordSearch, ::testing::ValuesIn(kSearches),
                         [](const auto& info) { return std::string(info.param.name); });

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
    {"recordBelow14Bytes", BodyOf({Record(20, 3, 1, 5), Record(13, 4, 1, 5)})},
    {"recordOf0Bytes", BodyOf({Record(20, 3, 1, 5), Record(0, 4, 1, 5)})},
    {"headBelow16Bytes", BodyOf({Record(20, 3, 1, 5), Record(15, 4, 1, 5)})},
    {"pictureBelow296Bytes", BodyOf({Record(20, 3, 1, 5), Record(295, 4, 1, 1)})},
    {"passwordBelow32Bytes", BodyOf({Record(20, 3, 1, 5), Record(31, 4, 1, 80, 4)})},
    {"recordPastTheBody", SizeField(BodyOf({Record(20, 3, 1, 5), Record(40, 4, 1, 5)}), 8 + 20 + 30)},
    {"noEndRecord", WithoutEnd(BodyOf({Record(20, 3, 1, 5)}))},
    {"endRecordCutShort", SizeField(BodyOf({Record(20, 3, 1, 5)}), 8 + 20 + 13)},
    {"sizeFieldBeyondTheBytes", SizeField(WithoutEnd(BodyOf({Record(20, 3, 1, 5)})), 1000)},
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

INSTANTIATE_TEST_SUITE_P(Bodies, SealRecordWalk, ::testing::ValuesIn(kMalformed),
                         [](const auto& info) { return std::string(info.param.name); });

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
    {"noPasswordRecord", false, 0, nullptr, 0, 1},    {"recordWithoutBit4", true, 0x0003, "wrong", 0, 1},
    {"bit4AmongOthers", true, 0x00F4, nullptr, 0, 0}, {"value4RightPassword", true, 4, "secret", 0, 1},
    {"value4WrongPassword", true, 4, "Secret", 0, 0}, {"value4WrongPasswordFallback", true, 4, "Secret", 1, 1},
    {"value4NoPassword", true, 4, nullptr, 0, 0},     {"value4NoPasswordFallback", true, 4, nullptr, 7, 1},
    {"value4EmptyPassword", true, 4, "", 0, 0},       {"bit4WithBit8RightPassword", true, 12, "secret", 0, 1},
};

class SealPassword : public ::testing::TestWithParam<PasswordCase> {};

TEST_P(SealPassword, SaysWhetherThePictureMayBeShown) {
  const PasswordCase& c = GetParam();
  testsupport::SealScope scope;
  Bytes password = Record(32, 31, 10, 80, c.flags);
  Md5Digest(password.data() + 16, reinterpret_cast<const BYTE*>("secret"), 6);
  // Another picture's protected record comes first: it is not this picture's.
  Bytes others = Record(32, 30, 99, 80, 4);
  g_sealBody =
      c.hasRecord ? BodyOf({others, Record(300, 10, 1, 1), password}) : BodyOf({others, Record(300, 10, 1, 1)});
  const BYTE* picture = FindSealPictureRecord(10, nullptr);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(CheckSealPassword(picture, c.password, c.fallback), c.result);
}

INSTANTIATE_TEST_SUITE_P(Cases, SealPassword, ::testing::ValuesIn(kPasswords),
                         [](const auto& info) { return std::string(info.param.name); });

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
