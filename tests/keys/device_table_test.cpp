// The device table: its JSON shape, loading from the stand-in
// device-information library, and the lookups.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <vector>

#include "keys/device_table.h"
#include "support/process.h"
#include "support/softskf.h"

namespace {

// One Devlist element with the five members.
std::string Row(const std::string& csp, const std::string& dll, const std::string& fn = "PrvKeyDecrypt",
                const std::string& type = "", const std::string& dev = "dev") {
  // The values go into the text as they are, without escaping, so a caller who wants a quote or
  // backslash in a value passes it already escaped.
  return "{\"strCSPname\":\"" + csp + "\",\"strDevNameType\":\"" + type + "\",\"strDevname\":\"" + dev +
         "\",\"strPrvKeyDecryptFunctionName\":\"" + fn + "\",\"strSM2DLLname\":\"" + dll + "\"}";
}

// The outer list holds the authorities, the inner ones their finished row texts. Table({{a, b},
// {c}}) gives two CAInfo objects, the first with two devices and the second with one, while
// Table({}) gives an empty CAlist.
std::string Table(const std::vector<std::vector<std::string>>& authorities) {
  std::string text = "{\"CAlist\":[";
  for (size_t i = 0; i < authorities.size(); ++i) {
    text += std::string(i ? "," : "") + "{\"CAInfo\":{\"Devlist\":[";
    for (size_t j = 0; j < authorities[i].size(); ++j) text += (j ? "," : "") + authorities[i][j];
    text += "]}}";
  }
  return text + "]}";
}

// The library names in table order, which is enough to tell which rows were kept and in what
// sequence.
std::vector<std::string> Dlls() {
  std::vector<std::string> dlls;
  for (const auto& row : g_deviceTable) dlls.push_back(row.strSM2DLLname);
  return dlls;
}

// The table and the decrypt function name are globals of the process, so they are emptied before
// and after each test; otherwise a filled table would keep the next test from loading its own.
class DeviceTable : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets an empty home of its own, so there is no devices.json until the test writes
    // one.
    setenv("KEYSIGN_HOME", home_.path().c_str(), 1);
    g_deviceTable.clear();
    g_prvKeyDecryptName = "";
  }
  void TearDown() override {
    g_deviceTable.clear();
    g_prvKeyDecryptName = "";
    // One test points this variable at an empty folder. Setting it again here covers that test
    // stopping early too.
    setenv("KEYSIGN_DEVICE_DIR", KEYSIGN_DEVICE_DIR_FOR_TESTS, 1);
  }
  void WriteTable(const std::string& text) { testsupport::WriteFile(home_.File("devices.json"), text); }

  testsupport::TempDir home_;
};

TEST_F(DeviceTable, TextsGiveRowsOrFaults) {
  const std::string a = Row("A", "a.dll"), b = Row("B", "b.dll"), c = Row("C", "c.dll");
  // Two ways for a row to be faulty: a member that is absent, and one that has the wrong type.
  const std::string noDevname =
      R"({"strCSPname":"X","strDevNameType":"","strPrvKeyDecryptFunctionName":"f","strSM2DLLname":"x.dll"})";
  const std::string numberDevname =
      R"({"strCSPname":"X","strDevNameType":"","strDevname":7,"strPrvKeyDecryptFunctionName":"f","strSM2DLLname":"x.dll"})";
  // Order does not matter and unknown members are skipped, even when they hold nested values.
  const std::string reordered =
      R"({"extra":[1,{}],"strSM2DLLname":"r.dll","strDevname":"d","strPrvKeyDecryptFunctionName":"f","strDevNameType":"t","strCSPname":"R"})";
  // The two sides of the length limit: a value of 255 characters is accepted, one of 256 makes the
  // row a fault.
  const std::string longest(255, 'L'), tooLong(256, 'L');
  // The result is the number of rows added or -1, and dlls is what the table holds afterwards,
  // also after -1. A faulty row ends the reading but keeps the rows before it: a, noDevname, b
  // gives -1 with only a.dll in the table.
  struct Case {
    std::string text;
    int result;
    std::vector<std::string> dlls;
  };
  const Case cases[] = {
      {Table({{a, b}, {c}}), 3, {"a.dll", "b.dll", "c.dll"}},
      {"null", 0, {}},
      {"  null ", 0, {}},
      {"[]", -1, {}},
      {"", -1, {}},
      {"{}", -1, {}},  // "CAlist" missing reads as null
      {Table({}), 0, {}},
      {Table({{}, {}}), 0, {}},
      {Table({{a, noDevname, b}}), -1, {"a.dll"}},
      {Table({{a}, {numberDevname}}), -1, {"a.dll"}},
      {Table({{numberDevname, a}}), -1, {}},
      {Table({{a}}) + " x", -1, {}},  // a syntax fault anywhere appends nothing
      {"{\"CAlist\":{\"CAInfo\":{\"Devlist\":[" + a + "]}}}", -1, {}},
      {"{\"CAlist\":[{\"CAInfo\":{\"Devlist\":" + a + "}}]}", -1, {}},
      {"{\"CAlist\":[{\"CAInfo\":{\"Devlist\":[7]}}]}", -1, {}},
      {"{\"more\":1,\"CAlist\":[{\"name\":\"ca\",\"CAInfo\":{\"Devlist\":[" + reordered + "]}}]}", 1, {"r.dll"}},
      {Table({{Row("A", longest)}}), 1, {longest}},
      {Table({{a, Row("A", tooLong)}}), -1, {"a.dll"}},
      {Table({{Row(tooLong, "t.dll")}}), -1, {}},
  };
  for (const auto& c : cases) {
    // Parsing appends, so rows of the previous case would otherwise show up in this one.
    g_deviceTable.clear();
    EXPECT_EQ(ParseDeviceTableJson(c.text), c.result) << c.text;
    EXPECT_EQ(Dlls(), c.dlls) << c.text;
  }
}

TEST_F(DeviceTable, RowsHoldEveryMemberWithEscapesAsWritten) {
  // The value in the text is csp \"1\" with its backslashes. A JSON reader would turn that into
  // csp "1", but the row keeps the backslashes.
  ASSERT_EQ(ParseDeviceTableJson(Table({{Row("csp \\\"1\\\"", "lib.dll", "Dec", "TYPE", "name")}})), 1);
  const DeviceRecord& row = g_deviceTable[0];
  EXPECT_STREQ(row.strCSPname, "csp \\\"1\\\"");
  EXPECT_STREQ(row.strSM2DLLname, "lib.dll");
  EXPECT_STREQ(row.strPrvKeyDecryptFunctionName, "Dec");
  EXPECT_STREQ(row.strDevNameType, "TYPE");
  EXPECT_STREQ(row.strDevname, "name");
  // Appending: a second text adds to the rows already there.
  EXPECT_EQ(ParseDeviceTableJson(Table({{Row("2", "two.dll")}})), 1);
  EXPECT_EQ(Dlls(), (std::vector<std::string>{"lib.dll", "two.dll"}));
}

// The steps build on each other: a failed load leaves the table empty, so the next call tries
// again, until one succeeds and later calls only report the count.
TEST_F(DeviceTable, LoadsOnceFromTheDeviceInformationLibrary) {
  EXPECT_EQ(LoadDeviceTable(), -1);  // no table text yet
  testsupport::TempDir noLibraries;
  setenv("KEYSIGN_DEVICE_DIR", noLibraries.path().c_str(), 1);
  WriteTable(Table({{Row("A", "a.dll"), Row("B", "b.dll")}, {Row("C", "c.dll")}}));
  EXPECT_EQ(LoadDeviceTable(), -1);  // the library is missing
  // Had the failed load left rows behind, the load below would return their count without reading
  // the file.
  EXPECT_TRUE(g_deviceTable.empty());
  setenv("KEYSIGN_DEVICE_DIR", KEYSIGN_DEVICE_DIR_FOR_TESTS, 1);
  EXPECT_EQ(LoadDeviceTable(), 3);
  WriteTable("not json");  // a filled table is never read again
  EXPECT_EQ(LoadDeviceTable(), 3);
  EXPECT_EQ(Dlls(), (std::vector<std::string>{"a.dll", "b.dll", "c.dll"}));
}

TEST_F(DeviceTable, EmptyTablesAreTriedAgainPartialOnesStay) {
  WriteTable(Table({{}}));
  EXPECT_EQ(LoadDeviceTable(), 0);
  // The second row is faulty, so the load reports -1 although the row for a.dll has already been
  // added.
  WriteTable(Table({{Row("A", "a.dll"), "{\"strCSPname\":1}"}}));
  EXPECT_EQ(LoadDeviceTable(), -1);
  // The file now has two good rows, but the table is no longer empty, so the next load returns its
  // size of 1 and does not read them.
  WriteTable(Table({{Row("A", "a.dll"), Row("B", "b.dll")}}));
  EXPECT_EQ(LoadDeviceTable(), 1);  // the rows before the fault are the table now
}

TEST_F(DeviceTable, ProviderNameChoosesTheFirstRowAndItsFunction) {
  ASSERT_EQ(ParseDeviceTableJson(Table({{Row("QOVA-HaiTai Cryptographic Service Provider", "ht.dll", "HtDecrypt"),
                                         Row("Dup", "first.dll", "FirstDecrypt"),
                                         Row("Dup", "second.dll", "SecondDecrypt")}})),
            3);
  // This one name is replaced in the caller's string by the name the table uses, and the lookup
  // then goes by the new name. That is why the argument is a CString variable and not a literal.
  CString name = "HaiTai Cryptographic Service Provider 20509";
  EXPECT_EQ(Sm2DllForCsp(name), "ht.dll");
  EXPECT_EQ(name, "QOVA-HaiTai Cryptographic Service Provider");
  EXPECT_EQ(g_prvKeyDecryptName, "HtDecrypt");
  name = "Dup";
  EXPECT_EQ(Sm2DllForCsp(name), "first.dll");
  EXPECT_EQ(g_prvKeyDecryptName, "FirstDecrypt");
  // Near misses in case, trailing space, prefix and emptiness: the comparison is exact. A miss
  // changes neither the caller's name nor the function name set by the last hit.
  for (const char* other : {"haitai cryptographic service provider 20509",
                            "HaiTai Cryptographic Service Provider 20509 ", "Du", "dup", ""}) {
    name = other;
    EXPECT_EQ(Sm2DllForCsp(name), "") << other;
    EXPECT_EQ(name, other);
    EXPECT_EQ(g_prvKeyDecryptName, "FirstDecrypt") << other;
  }
}

TEST_F(DeviceTable, DeviceNameMarkersMatchWholeCharacters) {
  // In GBK 张三 is the bytes D5 C5 C8 FD, so the straddling marker is C5 C8. A plain byte search
  // would find it at offset 1 and choose straddle.dll, the first row, instead of zhang.dll.
  const std::string zhang = testsupport::Gbk("张"), zhangSan = testsupport::Gbk("张三");
  // The trail byte of 张 and the lead byte of 三 together are no character.
  const std::string straddling = zhangSan.substr(1, 2);
  // Row order decides the results: the empty marker in row 4 fits any name, so row 5 cannot be
  // reached, even by a device called NEVER.
  ASSERT_EQ(ParseDeviceTableJson(Table({{Row("1", "straddle.dll", "f", straddling), Row("2", "soft.dll", "f", "SOFT"),
                                         Row("3", "zhang.dll", "f", zhang), Row("4", "any.dll", "f", ""),
                                         Row("5", "never.dll", "f", "NEVER")}})),
            5);
  // Unlike the lookup by provider name, the lookup by device name leaves the function name alone;
  // the last check relies on this value.
  g_prvKeyDecryptName = "kept";
  EXPECT_EQ(Sm2DllForDeviceName("my SOFT key"), "soft.dll");
  EXPECT_EQ(Sm2DllForDeviceName(zhangSan.c_str()), "zhang.dll");
  EXPECT_EQ(Sm2DllForDeviceName("soft"), "any.dll");  // case-sensitive; the empty marker takes the rest
  EXPECT_EQ(Sm2DllForDeviceName("NEVER"), "any.dll");
  EXPECT_EQ(Sm2DllForDeviceName(nullptr), "any.dll");
  EXPECT_EQ(g_prvKeyDecryptName, "kept");
}

// With no devices.json in the home there is nothing to load, and the lookups answer with an empty
// name instead of failing.
TEST_F(DeviceTable, NothingFoundWithoutADeviceTable) {
  CString name = "A";
  EXPECT_EQ(Sm2DllForCsp(name), "");
  EXPECT_EQ(Sm2DllForDeviceName("A"), "");
  EXPECT_EQ(FindDllWithPresentDevice(), "");
  EXPECT_TRUE(g_deviceTable.empty());
}

// True while the process holds a device library loaded.
bool Loaded(const std::string& file) {
  const std::string path = std::string(KEYSIGN_DEVICE_DIR_FOR_TESTS) + "/" + file;
  // RTLD_NOLOAD gives a handle only if the library is already in the process. That handle counts
  // as a reference, so it is closed again; otherwise the check itself would keep the library
  // loaded.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (handle) dlclose(handle);
  return handle != nullptr;
}

TEST_F(DeviceTable, LibrariesThatSeeNoKeyAreNotChosen) {
  // Missing libraries, libraries without SKF_EnumDev, an empty list, a
  // failing call, and a library that sees a key named with a path.
  WriteTable(Table({{Row("A", "missing.dll", "FnA"), Row("B", "GEA20060.dll", "FnB"),
                     Row("C", "TestSkfNoKey.dll", "FnC"), Row("D", "TestSkfFailing.dll", "FnD"),
                     Row("E", "../keysign-devices/TestSkfOneKey.dll", "FnE"),
                     Row("F", std::string(KEYSIGN_DEVICE_DIR_FOR_TESTS) + "/TestSkfOneKey.so", "FnF")}}));
  g_prvKeyDecryptName = "before";
  // Rows E and F lead to a library that does see a key, as the next test shows, so the empty
  // answer means that names with a path are passed over.
  EXPECT_EQ(FindDllWithPresentDevice(), "");
  // The test does not load the table itself: the search did, and it keeps the rows even though
  // none was chosen.
  EXPECT_EQ(g_deviceTable.size(), 6u);
  EXPECT_EQ(g_prvKeyDecryptName, "before");
  EXPECT_FALSE(Loaded("TestSkfNoKey.so"));
  EXPECT_FALSE(Loaded("TestSkfOneKey.so"));
}

TEST_F(DeviceTable, FirstLibraryThatSeesAKeyIsChosenAndFreed) {
  // Rows B and C name the same library, so only the function name, FnB and not FnC, tells that the
  // earlier row was taken.
  WriteTable(Table({{Row("A", "TestSkfNoKey.dll", "FnA"), Row("B", "TestSkfOneKey.dll", "FnB"),
                     Row("C", "TestSkfOneKey.dll", "FnC")}}));
  EXPECT_EQ(FindDllWithPresentDevice(), "TestSkfOneKey.dll");
  EXPECT_EQ(g_prvKeyDecryptName, "FnB");
  EXPECT_FALSE(Loaded("TestSkfOneKey.so"));  // the caller loads the chosen library itself
  EXPECT_FALSE(Loaded("TestSkfNoKey.so"));
}

// The search over the software SKF token, in the token's own home.
class PresenceOverSoftToken : public ::testing::Test {
 protected:
  void SetUp() override {
    g_deviceTable.clear();
    g_prvKeyDecryptName = "";
  }
  void TearDown() override {
    g_deviceTable.clear();
    g_prvKeyDecryptName = "";
  }
  void WriteTable(const std::string& text) { testsupport::WriteFile(token_.home.File("devices.json"), text); }

  // As a member it is built before SetUp runs, so its home is there when a test writes the table
  // into it.
  testsupport::SoftSkfToken token_;
};

TEST_F(PresenceOverSoftToken, TheTokensLibraryIsChosenByItsPlainName) {
  // Row B reaches the token's library through a path and is skipped; row D sees a key as well but
  // comes after the match. The function name shows that row C was chosen.
  WriteTable(Table({{Row("A", "TestSkfNoKey.dll", "FnA"), Row("B", "../keysign-devices/SoftSKF.dll", "FnB"),
                     Row("C", "SoftSKF.dll", "PrvKeyDecrypt"), Row("D", "TestSkfOneKey.dll", "FnD")}}));
  EXPECT_EQ(FindDllWithPresentDevice(), "SoftSKF.dll");
  EXPECT_EQ(g_prvKeyDecryptName, "PrvKeyDecrypt");
}

// The search loads and frees a library that the session already has open. Its release must give
// back only its own reference, or the session's handles would stop working.
TEST_F(PresenceOverSoftToken, AnOpenSessionOnTheLibraryKeepsWorking) {
  WriteTable(Table({{Row("C", "SoftSKF.dll", "PrvKeyDecrypt")}}));
  token_.Open();
  const HMODULE before = token_.lib.module();
  EXPECT_EQ(FindDllWithPresentDevice(), "SoftSKF.dll");
  EXPECT_EQ(token_.lib.module(), before);
  // The size goes in as the room in the buffer. The call uses the application handle opened before
  // the search, so it tests the live session and not just that the module is still loaded.
  char names[1024] = {};
  ULONG size = sizeof names;
  ASSERT_EQ(token_.fn().SKF_EnumContainer(token_.app, names, &size), SAR_OK);
  EXPECT_STREQ(names, testsupport::kContainer);
}

TEST_F(PresenceOverSoftToken, NoKeyPluggedInLeavesTheFunctionName) {
  testsupport::TempDir empty;  // a home whose token folder holds no device
  testsupport::WriteFile(empty.File("devices.json"), Table({{Row("C", "SoftSKF.dll", "PrvKeyDecrypt")}}));
  // Only the variable moves; the token keeps its own home. The checks below are EXPECTs, so the
  // line that puts the variable back is reached even when one fails.
  setenv("KEYSIGN_HOME", empty.path().c_str(), 1);
  g_prvKeyDecryptName = "kept";
  EXPECT_EQ(FindDllWithPresentDevice(), "");
  EXPECT_EQ(g_prvKeyDecryptName, "kept");
  setenv("KEYSIGN_HOME", token_.home.path().c_str(), 1);
}

TEST_F(DeviceTable, KeysignDevicesAddWritesRowsTheLibraryLoads) {
  const std::string cli = KEYSIGN_CLI;
  // The tool runs as a separate process and finds this test's home through the KEYSIGN_HOME that
  // SetUp put into the environment. Without --decrypt-fn the row gets PrvKeyDecrypt, which is
  // checked further down.
  ASSERT_EQ(testsupport::Run(cli + " devices add --csp 'Soft CSP' --dll softskf.dll --devname-type SOFT").exitCode, 0);
  ASSERT_EQ(testsupport::Run(cli + " devices add --csp 'Q 2' --dll two.dll --devname 'd/x' --decrypt-fn Dec2").exitCode,
            0);
  // A name that JSON escapes would be kept with its escapes and never match: refused, the table unchanged.
  const std::string before = testsupport::ReadFile(home_.File("devices.json"));
  EXPECT_EQ(testsupport::Run(cli + " devices add --csp 'Q \"2\"' --dll two.dll 2>/dev/null").exitCode, 2);
  EXPECT_EQ(testsupport::Run(cli + " devices add --csp Q --dll two.dll --devname 'd\\x' 2>/dev/null").exitCode, 2);
  EXPECT_EQ(testsupport::ReadFile(home_.File("devices.json")), before);
  // A library name with a path is refused when it is added, in line with the search, which skips
  // such rows.
  EXPECT_NE(testsupport::Run(cli + " devices add --csp X --dll ../evil.so 2>/dev/null").exitCode, 0);
  // 256 characters is one more than the parser accepts, so a row like this would make the table
  // faulty when loaded.
  EXPECT_NE(testsupport::Run(cli + " devices add --csp " + std::string(256, 'x') + " --dll x.dll 2>/dev/null").exitCode,
            0);
  // An independent reader takes the file as JSON.
  auto peer = testsupport::Run("python3 -c 'import json,sys; t=json.load(open(sys.argv[1]));"
                               " print(\"|\".join(r[\"strCSPname\"]+\",\"+r[\"strDevname\"] for r in"
                               " t[\"CAlist\"][0][\"CAInfo\"][\"Devlist\"]))' " +
                               testsupport::ShellQuote(home_.File("devices.json")));
  ASSERT_EQ(peer.exitCode, 0);
  // Nothing follows the first comma because the first row was added without --devname. Both rows
  // are in the first authority's list, in the order they were added.
  EXPECT_EQ(peer.out, "Soft CSP,|Q 2,d/x\n");

  // Fatal on failure, because the lines below index rows 0 and 1.
  ASSERT_EQ(LoadDeviceTable(), 2);
  EXPECT_STREQ(g_deviceTable[0].strPrvKeyDecryptFunctionName, "PrvKeyDecrypt");
  EXPECT_STREQ(g_deviceTable[0].strDevNameType, "SOFT");
  EXPECT_STREQ(g_deviceTable[1].strCSPname, "Q 2");
  EXPECT_STREQ(g_deviceTable[1].strPrvKeyDecryptFunctionName, "Dec2");
  auto listed = testsupport::Run(cli + " devices list");
  ASSERT_EQ(listed.exitCode, 0);
  EXPECT_NE(listed.out.find("dll=two.dll"), std::string::npos);
  // The shell returns the status of its last command, so only the second listing counts: with a
  // home that does not exist it has to fail. The assignment in front applies to that one command.
  EXPECT_NE(testsupport::Run(cli + " devices list 2>/dev/null; KEYSIGN_HOME=/nonexistent " + cli +
                             " devices list 2>/dev/null")
                .exitCode,
            0);
}

}  // namespace
