// The stored seal container on keys: the SKF seal file on the software
// token, device file 0x40 on the HaiTai stand-in, the routing between them,
// and the BMP files written beside the host executable.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "codecs/little_endian.h"
#include "frame/export_args.h"
#include "keys/abi/hs_api.h"
#include "keys/device_table.h"
#include "keysign.h"
#include "platform/win32/module.h"
#include "seals/seal_bmp_file.h"
#include "seals/seal_file_readers.h"
#include "support/process.h"
#include "support/seal_fixture.h"
#include "support/softskf.h"

// The stand-in's provisioning functions (devices/hskey).
extern "C" {
using HsInitReaderFn = int (*)(const char*, int, const char*, int, const char*, const BYTE*);
using HsImportFn = int (*)(const char*, const char*, int, const char*, const char*, const BYTE*, int, const BYTE*,
                           int, HSRsaPublicKey*);
using HsWriteFileFn = int (*)(const char*, int, const BYTE*, int);
}

namespace {

using testsupport::Bytes;
using testsupport::ShellQuote;

constexpr char kHsPin[] = "123456";

// Byte i is i * 31 + seed, cut to 8 bits, so seed 3 gives 3, 34, 65. As 31 is odd, a value comes
// back only after 256 bytes, and content that is shifted or cut short compares unequal.
Bytes Pattern(size_t n, uint8_t seed) {
  Bytes b(n);
  for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>(i * 31 + seed);
  return b;
}

// The 4-byte length word and the bytes, as device file 0x40 holds them.
Bytes LengthWord(uint32_t n, const Bytes& bytes) {
  // The word is n and not the size of the bytes, so a test can make the two disagree:
  // LengthWord(100, Pattern(60, 1)) is a 64-byte file whose word promises 100.
  Bytes file(4 + bytes.size());
  PutLe32(file.data(), n);
  std::copy(bytes.begin(), bytes.end(), file.begin() + 4);
  return file;
}

// What a loader gave after both calls. When the size call fails, bytes stays empty, so a failing
// case can be compared with an empty block.
struct Read {
  int result = 0;
  Bytes bytes;
};

// The two calls of the loaders: the size, then the bytes.
template <typename Load>
Read TwoCalls(Load load) {
  Read r;
  int len = -7;
  r.result = load(nullptr, &len);
  if (r.result != 0) return r;
  // The buffer is 8 guard bytes longer than the reported size. They also keep the pointer non-null
  // for a zero-length seal, so the second call is not taken for another size query.
  r.bytes.assign(static_cast<size_t>(len) + 8, 0xEE);
  int len2 = 0x7FFFFFFF;  // never read as a capacity
  r.result = load(r.bytes.data(), &len2);
  EXPECT_EQ(len2, len);
  EXPECT_EQ(Bytes(r.bytes.end() - 8, r.bytes.end()), Bytes(8, 0xEE));  // nothing past the data
  r.bytes.resize(static_cast<size_t>(len));
  return r;
}

Read ByDevName(const std::string& name) {
  return TwoCalls([&](BYTE* buf, int* len) { return LoadSealFromKeyByDevName(name.c_str(), buf, len, 0); });
}

class SealKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    // The marker decides which device names lead to this library: "KeySeal" contains "Key" and is
    // routed to the software token, while "Unmarked" matches no row. Names for new SKF devices
    // must contain the marker of the table in force.
    WriteTable({{"SoftSKF.dll", "Key"}});
    hs_.reset(LoadLibraryA("GEA20060.dll"));
    ASSERT_TRUE(hs_);
    initReader_ = platform::GetProc<HsInitReaderFn>(hs_.get(), "HSStandInInitReader");
    import_ = platform::GetProc<HsImportFn>(hs_.get(), "HSStandInImportContainer");
    writeFile_ = platform::GetProc<HsWriteFileFn>(hs_.get(), "HSStandInWriteFile");
    ASSERT_TRUE(initReader_ && import_ && writeFile_);
  }

  // Rows of the device table: library and device-name marker.
  void WriteTable(const std::vector<std::pair<std::string, std::string>>& rows) {
    std::string list;
    for (const auto& [dll, marker] : rows) {
      // The JSON is joined by hand with no escaping, so library names and markers must not contain
      // quotes or backslashes. Only rows after the first get a comma before them.
      list += std::string(list.empty() ? "" : ",") + "{\"strCSPname\":\"P " + dll + "\",\"strDevNameType\":\"" +
              marker + "\",\"strDevname\":\"d\",\"strPrvKeyDecryptFunctionName\":\"PrvKeyDecrypt\"," +
              "\"strSM2DLLname\":\"" + dll + "\"}";
    }
    testsupport::WriteFile(token_.home.File("devices.json"), "{\"CAlist\":[{\"CAInfo\":{\"Devlist\":[" + list + "]}}]}");
    // SetUp has already written one table. Without this, a test that writes its own rows after a
    // lookup would go on using those loaded before.
    g_deviceTable.clear();  // read again at the next use
  }

  // A software device of that name, with one application unless told.
  void NewDevice(const std::string& name, bool withApplication = true) {
    ASSERT_EQ(token_.extra.SoftSKF_InitDevice(SkfText(name), SkfText("SN-" + name), SkfText("seal key")), SAR_OK);
    if (!withApplication) return;
    DEVHANDLE dev = nullptr;
    HAPPLICATION app = nullptr;
    ASSERT_EQ(token_.fn().SKF_ConnectDev(SkfText(name), &dev), SAR_OK);
    ASSERT_EQ(token_.extra.SKF_CreateApplication(dev, SkfText("App"), SkfText(testsupport::kAdminPin), 5,
                                                 SkfText(testsupport::kUserPin), 3, SECURE_ANYONE_ACCOUNT, &app),
              SAR_OK);
    // Tests expect the token's count of open handles to be 0 after a read, so a handle left open
    // by a helper would look like a leak in the reader.
    token_.fn().SKF_CloseApplication(app);
    token_.fn().SKF_DisConnectDev(dev);
  }

  // The seal file of the device's first application (replacing one there).
  void PutSkfSeal(const std::string& device, const Bytes& bytes) {
    DEVHANDLE dev = nullptr;
    HAPPLICATION app = nullptr;
    // SKF_EnumApplication fills the list with zero-terminated names, one after another. Read as a
    // C string, the list is therefore the first name, which is what SKF_OpenApplication gets
    // below.
    std::vector<char> list(256, 0);
    ULONG size = static_cast<ULONG>(list.size());
    ASSERT_EQ(token_.fn().SKF_ConnectDev(SkfText(device), &dev), SAR_OK);
    ASSERT_EQ(token_.fn().SKF_EnumApplication(dev, list.data(), &size), SAR_OK);
    ASSERT_EQ(token_.fn().SKF_OpenApplication(dev, list.data(), &app), SAR_OK);
    // The result is ignored because a new device has no such file yet. On a later call the old
    // file has to go first, since the file is created anew with the size of the new seal.
    token_.fn().SKF_DeleteFile(app, SkfText("_QOVA_SEALNAME_"));
    ASSERT_EQ(token_.fn().SKF_CreateFile(app, SkfText("_QOVA_SEALNAME_"), static_cast<ULONG>(bytes.size()),
                                         SECURE_ANYONE_ACCOUNT, SECURE_ANYONE_ACCOUNT),
              SAR_OK);
    Bytes copy = bytes;
    // An empty seal is created with size 0 and never written, which gives the zero-length file
    // that some cases need. The copy is there because SKF_WriteFile takes a pointer to non-const
    // bytes.
    if (!copy.empty()) {
      ASSERT_EQ(token_.fn().SKF_WriteFile(app, SkfText("_QOVA_SEALNAME_"), 0, copy.data(),
                                          static_cast<ULONG>(copy.size())),
                SAR_OK);
    }
    token_.fn().SKF_CloseApplication(app);
    token_.fn().SKF_DisConnectDev(dev);
  }

  // A HaiTai key in a reader, its device file 0x40 holding raw.
  void HsKey(const std::string& reader, const Bytes& raw, int state = hs::kStatePresent) {
    // The write must succeed whatever the state is, so when a test passes a state other than
    // present, the refused read comes from the state and not from a missing file.
    ASSERT_EQ(initReader_(reader.c_str(), state, kHsPin, 3, "", nullptr), hs::kOk);
    ASSERT_EQ(writeFile_(reader.c_str(), hs::kFileSeal, raw.data(), static_cast<int>(raw.size())), hs::kOk);
  }

  testsupport::SoftSkfToken token_;
  testsupport::SealScope seal_;
  platform::ModuleHandle hs_;
  // These three point into the library that hs_ holds and may be called only while it is loaded.
  HsInitReaderFn initReader_ = nullptr;
  HsImportFn import_ = nullptr;
  HsWriteFileFn writeFile_ = nullptr;
};

// Each size is checked twice: through the loader, whose two calls must return the content, and
// through the reader alone. For 39,999 bytes the reader says kSealFileFailed, which the loader
// reports as -1.
TEST_F(SealKeys, SkfSealFileSizes) {
  struct Case {
    size_t size;
    int result;
  };
  // The largest file read is 39,998 bytes; a zero-length file is data.
  const Case cases[] = {{0, 0}, {1, 0}, {1000, 0}, {39998, 0}, {39999, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const std::string device = "Key" + std::to_string(c.size);
    NewDevice(device);
    const Bytes content = Pattern(c.size, 3);
    PutSkfSeal(device, content);
    const Read r = ByDevName(device);
    EXPECT_EQ(r.result, c.result);
    if (c.result == 0) {
      EXPECT_EQ(r.bytes, content);
    }
    SealFileData data;
    EXPECT_EQ(ReadSealFileSkf(device.c_str(), data), c.result == 0 ? 0 : kSealFileFailed);
  }
  EXPECT_EQ(token_.extra.SoftSKF_OpenHandleCount(), 0u);
}

TEST_F(SealKeys, SkfReaderCodes) {
  NewDevice("KeyNoFile");
  NewDevice("KeyNoApplication", false);
  struct Case {
    const char* device;
    int reader;
    bool data;
  };
  const Case cases[] = {
      {"KeyNoFile", kSealFileFailed, false},
      {"KeyAbsent", kSealDeviceFailed, false},
      {"Unmarked", kSealNoLibrary, false},  // no row's marker in the name
      {"KeyNoApplication", kSealDeviceFailed, false},  // an empty list is below 3 bytes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    // Starting with a byte in it shows that a failing reader empties the result. If it left data
    // alone, has_value() would still be true.
    SealFileData data{Bytes{1}};
    EXPECT_EQ(ReadSealFileSkf(c.device, data), c.reader);
    EXPECT_EQ(data.has_value(), c.data);
    // The loader must leave the caller's length alone when it fails, so the 5 has to survive the
    // call.
    int len = 5;
    EXPECT_EQ(LoadSealFromKeyByDevName(c.device, nullptr, &len, 0), -1);
    EXPECT_EQ(len, 5);
  }
  // Each failing step of the SKF reader, every handle released after it.
  NewDevice("KeySeal");
  PutSkfSeal("KeySeal", Pattern(50, 1));
  // The number after the colon selects the call that fails. SKF_EnumApplication is listed twice
  // because it is called once for the size of the list and once for the names. Failures up to
  // opening the application give the device code, later ones the file code.
  const std::pair<const char*, int> faults[] = {
      {"SKF_ConnectDev:1", kSealDeviceFailed},     {"SKF_EnumApplication:1", kSealDeviceFailed},
      {"SKF_EnumApplication:2", kSealDeviceFailed}, {"SKF_OpenApplication:1", kSealDeviceFailed},
      {"SKF_GetFileInfo:1", kSealFileFailed},       {"SKF_ReadFile:1", kSealFileFailed},
  };
  for (const auto& [fault, code] : faults) {
    SCOPED_TRACE(fault);
    testsupport::ScopedEnv failing("SOFTSKF_FAULT", fault);
    SealFileData data;
    EXPECT_EQ(ReadSealFileSkf("KeySeal", data), code);
    EXPECT_FALSE(data);
    EXPECT_EQ(token_.extra.SoftSKF_OpenHandleCount(), 0u);
  }
  // The injected fault ended with its scope in the loop. This clean read shows that the failures
  // above came from the faults and not from the seal on the token.
  SealFileData data;
  EXPECT_EQ(ReadSealFileSkf("KeySeal", data), 0);
  EXPECT_EQ(data, Pattern(50, 1));

  int len = 0;
  EXPECT_EQ(LoadSealFromKeyByDevName(nullptr, nullptr, &len, 0), -1);
  EXPECT_EQ(LoadSealFromKeyByDevName("", nullptr, &len, 0), -1);
  // A null length pointer has its own code. It wins over the missing file, for which the same
  // device gives -1 above.
  EXPECT_EQ(LoadSealFromKeyByDevName("KeyNoFile", nullptr, nullptr, 0), -2);
  EXPECT_EQ(LoadSealFromKey("0A", nullptr, nullptr, 0), -2);
  EXPECT_EQ(LoadSealFromKeyEx(nullptr, nullptr, 0), -2);
  EXPECT_EQ(token_.extra.SoftSKF_OpenHandleCount(), 0u);
}

// The length word is accepted at 39,999 and refused at 0 and 40,000, so the largest seal here is
// one byte longer than in the SKF reader. When fewer bytes follow than the word says, those
// present are returned without an error.
TEST_F(SealKeys, HaiTaiLengthWord) {
  struct Case {
    const char* name;
    Bytes raw;
    int reader;
    size_t read;
  };
  const Bytes body = Pattern(39999, 9);
  const Case cases[] = {
      {"1234 bytes", LengthWord(1234, Pattern(1300, 1)), 0, 1234},
      {"39999 bytes", LengthWord(39999, body), 0, 39999},
      {"length 0", LengthWord(0, Pattern(10, 1)), kSealNoHaiTaiKey, 0},
      {"length 40000", LengthWord(40000, Pattern(40000, 1)), kSealNoHaiTaiKey, 0},
      {"no length word", Bytes{1, 2}, kSealNoHaiTaiKey, 0},
      {"fewer bytes than the word says", LengthWord(100, Pattern(60, 1)), 0, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HsKey("Haitai Reader 0", c.raw);
    SealFileData data;
    EXPECT_EQ(ReadSealFileHaiTaiByReader("Haitai Reader 0", data), c.reader);
    ASSERT_EQ(data.has_value(), c.reader == 0);
    if (data) {
      // The expected bytes start after the 4-byte word. In the first case the file has 1,304
      // bytes; bytes 4 to 1,237 are returned, and the 66 after them are left out.
      EXPECT_EQ(*data, Bytes(c.raw.begin() + 4, c.raw.begin() + 4 + static_cast<long>(c.read)));
    }
  }
  // A reader without a key present, and a name that no reader has.
  HsKey("Haitai Reader 0", LengthWord(4, {1, 2, 3, 4}), 0x10);
  SealFileData data;
  EXPECT_EQ(ReadSealFileHaiTaiByReader("Haitai Reader 0", data), kSealNoHaiTaiKey);
  EXPECT_EQ(ReadSealFileHaiTaiByReader("Haitai Reader 9", data), kSealNoHaiTaiKey);
  int connections = -1, transactions = -1;
  auto counts = platform::GetProc<int (*)(int*, int*)>(hs_.get(), "HSStandInOpenCounts");
  ASSERT_TRUE(counts);
  counts(&connections, &transactions);
  EXPECT_EQ(connections, 0);
}

TEST_F(SealKeys, HaiTaiRoutingByReaderNameAndFallback) {
  // The marker leaves out the first letter, so it matches both "Haitai" and "haitai" and the SKF
  // route is open to every case. Only the spelling of the name then decides whether the HaiTai
  // reader is tried first.
  WriteTable({{"SoftSKF.dll", "aitai"}});
  // The two seals differ in length and content, so the bytes returned tell which key was read when
  // both exist under one name.
  const Bytes hsSeal = Pattern(300, 1), skfSeal = Pattern(200, 2);
  struct Case {
    const char* name;
    bool hsKey, skfKey;
    int result;
    Bytes expected;
  };
  const Case cases[] = {
      {"Haitai Key A", true, true, 0, hsSeal},      // the HaiTai reader first
      {"Haitai Key B", false, true, 0, skfSeal},    // no such reader: the SKF reader
      {"haitai key c", true, true, 0, skfSeal},     // the word in lower case: SKF alone
      {"haitai key d", true, false, -1, {}},        // ... so the HaiTai key is not read
      {"Haitai Key E", false, false, -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.hsKey) HsKey(c.name, LengthWord(static_cast<uint32_t>(hsSeal.size()), hsSeal));
    if (c.skfKey) {
      NewDevice(c.name);
      PutSkfSeal(c.name, skfSeal);
    }
    const Read r = ByDevName(c.name);
    EXPECT_EQ(r.result, c.result);
    EXPECT_EQ(r.bytes, c.expected);
  }
}

// Adds two HaiTai readers to the base fixture. The first has a seal but no certificate imported;
// the second has the wanted seal and two containers, one with a signing certificate only and one
// with both kinds.
class SealKeysByCert : public SealKeys {
 protected:
  void SetUp() override {
    SealKeys::SetUp();
    if (!testsupport::HaveTool("openssl")) GTEST_SKIP() << "openssl missing";
    // A small signing certificate and a larger encryption certificate.
    small_ = Certificate("ec -pkeyopt ec_paramgen_curve:P-256", "0x0a1b2c3d", "s");
    large_ = Certificate("rsa:3072", "0x00abcdef12", "e");
    // The gap gives the search for the larger certificate its meaning: a buffer length still set
    // to that of the small one would be too short for it.
    ASSERT_GT(large_.size(), small_.size() + 200);
    // This seal differs from seal_, so a search that simply took the first key would return 9, 9,
    // 9, 9 and fail the comparison.
    HsKey("Reader One", LengthWord(4, {9, 9, 9, 9}));
    HsKey("Reader Two", LengthWord(5, seal_));
    ASSERT_EQ(import_("Reader Two", "sign-only", 1, kHsPin, nullptr, small_.data(), static_cast<int>(small_.size()),
                      nullptr, 0, nullptr),
              hs::kOk);
    ASSERT_EQ(import_("Reader Two", "both", 3, kHsPin, nullptr, small_.data(), static_cast<int>(small_.size()),
                      large_.data(), static_cast<int>(large_.size()), nullptr),
              hs::kOk);
  }

  // Makes a self-signed certificate with a known serial and returns its DER bytes. The key
  // argument goes in unquoted because it may hold several openssl options, while the paths are
  // quoted. The exit code is checked with EXPECT, as ASSERT cannot be used in a function that
  // returns a value.
  Bytes Certificate(const std::string& key, const std::string& serial, const std::string& name) {
    const std::string keyFile = work_.File(name + ".key"), der = work_.File(name + ".der");
    const auto made = testsupport::Run("openssl req -x509 -newkey " + key + " -nodes -keyout " + ShellQuote(keyFile) +
                                       " -outform DER -out " + ShellQuote(der) + " -subj /CN=" + name +
                                       " -set_serial " + serial + " -days 30 2>/dev/null");
    EXPECT_EQ(made.exitCode, 0);
    const std::string text = testsupport::ReadFile(der);
    return Bytes(text.begin(), text.end());
  }

  testsupport::TempDir work_;
  Bytes small_, large_;
  const Bytes seal_ = {1, 2, 3, 4, 5};
};

TEST_F(SealKeysByCert, FindsTheKeyByACertificateSerial) {
  // The identifier must equal the whole serial, so the prefix "0A1B2C" finds nothing. DER puts a
  // zero byte before AB CD EF 12 because the top bit of AB is set; that byte is not part of the
  // identifier, while the leading 0 digit of 0A is.
  struct Case {
    const char* id;
    int result;
  };
  // The encryption certificate is found with the whole buffer length,
  // after the signing certificate's shorter one.
  const Case cases[] = {{"0A1B2C3D", 0}, {"0a1b2c3d", 0}, {"00ABCDEF12", -1}, {"ABCDEF12", 0},
                        {"abcdef12", 0}, {"0A1B2C", -1},  {"", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // A literal: the identifier is upper-cased in a copy, never in place.
    const Read r = TwoCalls([&](BYTE* buf, int* len) { return LoadSealFromKey(c.id, buf, len, 0); });
    EXPECT_EQ(r.result, c.result);
    if (c.result == 0) {
      EXPECT_EQ(r.bytes, seal_);
    }
  }
  // In a writable array, a change made in place would show up as "ABCDEF12".
  char id[] = "abcdef12";
  int len = 0;
  EXPECT_EQ(LoadSealFromKey(id, nullptr, &len, 0), 0);
  EXPECT_STREQ(id, "abcdef12");
  EXPECT_EQ(LoadSealFromKey(nullptr, nullptr, &len, 0), -1);
  // A certificate that cannot be read never matches, not even an empty identifier.
  SealFileData data;
  EXPECT_EQ(ReadSealFileHaiTaiByCert("", data), kSealNoHaiTaiKey);
  EXPECT_FALSE(data);
}

TEST_F(SealKeys, LoadSealFromKeyExReadsWithTheLibraryThatSawTheKey) {
  // The first row's library sees no key; the second's marker is in no device
  // name, so only the library that the search found reads the seal.
  WriteTable({{"TestSkfNoKey.dll", "Key"}, {"SoftSKF.dll", "NoSuchMarker"}});
  const Bytes seal = Pattern(777, 4);
  PutSkfSeal(testsupport::kDevice, seal);
  const Read r = TwoCalls([](BYTE* buf, int* len) { return LoadSealFromKeyEx(buf, len, 0); });
  EXPECT_EQ(r.result, 0);
  EXPECT_EQ(r.bytes, seal);

  // With only the library that sees no key left in the table, the search finds nothing, and the
  // caller's length stays as it was.
  WriteTable({{"TestSkfNoKey.dll", "Key"}});
  int len = 3;
  EXPECT_EQ(LoadSealFromKeyEx(nullptr, &len, 0), -1);
  EXPECT_EQ(len, 3);
}

}  // namespace

namespace {

// Runs the functions that turn a device's seal into a BMP file. They write beside the test
// executable and not into a temporary folder, so the fixture has to delete the files itself.
class SealBmpFiles : public SealKeys {
 protected:
  void SetUp() override {
    SealKeys::SetUp();
    const auto exe = platform::HostExecutablePath();
    ASSERT_TRUE(exe);
    folder_ = exe->substr(0, exe->rfind('/')) + "/QOVA_BMP_TEMP";
    NewDevice(device_);
  }
  void TearDown() override {
    // Only these two base names are removed, so a test that writes a picture under another name
    // must add it here. The results are ignored because many tests write just one of them or
    // neither.
    for (const std::string& name : {device_, device_ + "-named"}) unlink(File(name).c_str());
  }
  std::string File(const std::string& base) const { return folder_ + "/" + base + ".bmp"; }
  Bytes FileBytes(const std::string& base) const {
    const std::string text = testsupport::ReadFile(File(base));
    return Bytes(text.begin(), text.end());
  }

  std::string folder_;
  // The name starts with "Key" so that the table row written by the base SetUp matches it.
  const std::string device_ = "KeyBmp" + std::to_string(getpid());  // tests run side by side
};

TEST_F(SealBmpFiles, WritesTheSealPictureBesideTheExecutable) {
  const Bytes first = testsupport::StoredBody({testsupport::PictureRecord(24, 5, 4, 3)});
  PutSkfSeal(device_, first);
  ASSERT_EQ(GetSealBmpFromDev(device_.c_str(), 0), 0);
  const Bytes expected = frame::FromBase64(SealDataToBmpBase64(first).c_str());
  // A row of 5 pixels at 24 bits takes 15 bytes and is padded to 16. Four rows and the 54 bytes of
  // headers make 118. This fixes the size on its own, since the expected bytes come from the seal
  // routines too.
  ASSERT_EQ(expected.size(), 54u + 16 * 4);
  EXPECT_EQ(FileBytes(device_), expected);
  EXPECT_EQ(PathExistsWithAttributes(folder_.c_str(), kFileAttributeDirectory), 1);

  // Another seal: the second call replaces the file.
  const Bytes second = testsupport::StoredBody({testsupport::PictureRecord(8, 3, 3, 3)});
  PutSkfSeal(device_, second);
  ASSERT_EQ(GetSealBmpFromDev(device_.c_str(), 0), 0);
  EXPECT_EQ(FileBytes(device_), frame::FromBase64(SealDataToBmpBase64(second).c_str()));

  ASSERT_EQ(GetSealBmpFromDevAndBMPFileName(device_.c_str(), 0, (device_ + "-named").c_str()), 0);
  EXPECT_EQ(FileBytes(device_ + "-named"), FileBytes(device_));
}

TEST_F(SealBmpFiles, TheBase64FormFillsExactlyItsCharacters) {
  const Bytes seal = testsupport::StoredBody({testsupport::PictureRecord(24, 7, 3, 3)});
  PutSkfSeal(device_, seal);
  // Seven pixels take 21 bytes, padded to 24, so three rows and the headers make 126 bytes, which
  // is exactly 168 Base64 characters.
  const size_t fileLength = 54 + 24 * 3;
  const size_t characters = 4 * ((fileLength + 2) / 3);
  // The function is given no capacity, so the caller must provide enough room. The 16 marks after
  // the text show that nothing follows it, not even a terminating zero.
  std::string out(characters + 16, '#');
  ASSERT_EQ(GetSealBmpBase64FromDev(device_.c_str(), 0, out.data()), 0);
  EXPECT_EQ(out.substr(characters), std::string(16, '#'));
  EXPECT_EQ(out.substr(0, characters), SealDataToBmpBase64(seal));
  EXPECT_EQ(FileBytes(device_), frame::FromBase64(out.substr(0, characters).c_str()));
  EXPECT_EQ(GetSealBmpBase64FromDev(device_.c_str(), 0, nullptr), 0);
}

TEST_F(SealBmpFiles, Failures) {
  // Base names that would lead out of the folder, or name no file.
  PutSkfSeal(device_, testsupport::StoredBody({testsupport::PictureRecord(24, 2, 2, 3)}));
  const char* const refused[] = {"../escaped", "a/b", "a\\b", "..", "c:d", "", nullptr};
  for (const char* name : refused) {
    SCOPED_TRACE(name ? name : "NULL");
    EXPECT_EQ(GetSealBmpFromDevAndBMPFileName(device_.c_str(), 0, name), -3);
  }
  EXPECT_NE(access((folder_ + "/../escaped.bmp").c_str(), F_OK), 0);
  EXPECT_NE(access((folder_ + "/.bmp").c_str(), F_OK), 0);  // no name, no file
  // A result of -1 means there were no seal bytes to work on, -2 that the bytes yield no picture.
  // The loader accepts a zero-length file as data, but here it counts as -1.
  struct Case {
    const char* name;
    Bytes seal;
    int result;
  };
  const Case cases[] = {
      {"zero-length seal file", {}, -1},
      {"not a container", Pattern(500, 1), -2},
      {"no picture", testsupport::StoredBody({testsupport::Record(40, 2, 0, 9)}), -2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string device = device_ + "-" + std::to_string(c.seal.size());
    NewDevice(device);
    PutSkfSeal(device, c.seal);
    EXPECT_EQ(GetSealBmpFromDev(device.c_str(), 0), c.result);
    EXPECT_EQ(GetSealBmpFromDevAndBMPFileName(device.c_str(), 0, "unused"), c.result);
    // The marks must survive, as a failing call may not touch the caller's buffer.
    char out[4] = "##";
    EXPECT_EQ(GetSealBmpBase64FromDev(device.c_str(), 0, out), c.result);
    EXPECT_STREQ(out, "##");
  }
  EXPECT_EQ(GetSealBmpFromDev("KeyAbsent", 0), -1);
  EXPECT_EQ(GetSealBmpFromDev(nullptr, 0), -1);
}

}  // namespace
