// The SKF library loader and the name-list walkers.
#include <gtest/gtest.h>

#include "keys/skf_library.h"

namespace {

TEST(SkfLibrary, LoadsByFileNameOnlyFromTheDeviceDirectory) {
  SkfLibrary lib;
  EXPECT_FALSE(lib.loaded());
  // Never a null pointer, even with nothing loaded.
  ULONG size = 0;
  EXPECT_EQ(lib.fn().SKF_EnumDev(TRUE, nullptr, &size), SAR_NOTSUPPORTYETERR);
  for (const char* refused : {"", "../keysign-devices/SoftSKF.dll", "/tmp/SoftSKF.so", "sub/SoftSKF.dll",
                              "NoSuchLibrary.dll"}) {
    EXPECT_EQ(lib.Load(refused), SkfLoad::kNotLoaded) << refused;
    EXPECT_FALSE(lib.loaded());
  }
  ASSERT_EQ(lib.Load("SoftSKF.dll", {SkfFn::SKF_EnumDev, SkfFn::SKF_ConnectDev, SkfFn::SKF_CloseHandle}),
            SkfLoad::kOk);
  EXPECT_TRUE(lib.loaded());
  EXPECT_TRUE(lib.Provides({SkfFn::SKF_ECCSignData, SkfFn::SKF_ExtECCEncrypt}));
  EXPECT_NE(lib.Export<PrvKeyDecrypt_Fn>("PrvKeyDecrypt"), nullptr);
  EXPECT_EQ(lib.Export<PrvKeyDecrypt_Fn>("NoSuchExport"), nullptr);
  EXPECT_STREQ(SkfLibrary::Name(SkfFn::SKF_ImportSessionKey), "SKF_ImportSessionKey");

  SkfLibrary moved = std::move(lib);
  EXPECT_TRUE(moved.loaded());
  moved.Free();
  EXPECT_FALSE(moved.loaded());
  EXPECT_FALSE(moved.Provides({SkfFn::SKF_EnumDev}));
}

TEST(SkfNames, WalkStopsAtTheEmptyNameAndTheBound) {
  struct Case {
    std::string bytes;
    size_t reported;
    std::vector<std::string> names;
  } cases[] = {
      {std::string("a\0b\0\0", 5), 5, {"a", "b"}},
      {std::string("dev\0\0", 5), 5, {"dev"}},
      {std::string("\0\0", 2), 2, {}},                         // below 3: none
      {std::string("ab", 2), 2, {}},                           // below 3 even with text
      {std::string("\0x\0\0", 4), 4, {}},                      // empty first name
      {std::string("one\0two", 7), 7, {"one"}},                // last name cut by the end
      {std::string("one\0two\0\0", 9), 6, {"one"}},            // reported size bounds the walk
      {std::string("one\0two\0\0", 9), 1000, {"one", "two"}},  // buffer end bounds a large size
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SplitSkfNames(c.bytes.data(), c.reported, c.bytes.size()), c.names) << c.reported;
  }
  EXPECT_TRUE(SplitSkfNames(nullptr, 10, 10).empty());
}

TEST(SkfNames, TwoCallListing) {
  std::vector<std::string> names;
  const std::string list("first\0second\0\0", 14);
  auto good = [&](LPSTR buffer, ULONG* size) -> ULONG {
    if (buffer && *size >= list.size()) std::copy(list.begin(), list.end(), buffer);
    *size = static_cast<ULONG>(list.size());
    return SAR_OK;
  };
  ASSERT_TRUE(ListSkfNames(good, names));
  EXPECT_EQ(names, (std::vector<std::string>{"first", "second"}));
  EXPECT_FALSE(ListSkfNames([](LPSTR, ULONG* size) { *size = 2; return SAR_OK; }, names));
  EXPECT_FALSE(ListSkfNames([](LPSTR, ULONG* size) { *size = 10; return SAR_FAIL; }, names));
  int calls = 0;
  EXPECT_FALSE(ListSkfNames([&](LPSTR, ULONG* size) { *size = 10; return ++calls == 1 ? SAR_OK : SAR_FAIL; }, names));
  EXPECT_TRUE(names.empty());
}

}  // namespace
