// QJ_WritePic on the software token: the picture as the key's seal file,
// read back by the independent container reader, and the old seal kept
// whenever the new one does not make it onto the key.
#include <gtest/gtest.h>

#include <string>

#include "codecs/little_endian.h"
#include "frame/export_args.h"
#include "keysign.h"
#include "seals/seal_key.h"
#include "seals/open_seal.h"
#include "support/named_key_test.h"
#include "support/process.h"
#include "support/seal_fixture.h"
#include "support/softskf.h"

namespace {

using testsupport::Bytes;
using testsupport::ShellQuote;

constexpr const char* kLibrary = testsupport::kTokenLibrary;
constexpr char kSealFile[] = "_QOVA_SEALNAME_";
const char* const kDev = testsupport::kDevice;
const char* const kApp = testsupport::kApplication;

std::string Base64(const Bytes& bytes) { return frame::ToBase64(bytes.data(), bytes.size()); }

struct KeyFile {
  FILEATTRIBUTE attr{};
  Bytes bytes;
};

class WritePic : public testsupport::NamedKeyTest {
 protected:
  int Write(const Bytes& bmp, int width, int height, const char* container = "Keys") {
    return QJ_WritePic(kLibrary, kDev, kApp, container, Base64(bmp).c_str(), width, height);
  }
  // The key's seal file as the token holds it; nullopt when there is none.
  std::optional<KeyFile> Read() {
    token_.Open();
    KeyFile file;
    std::optional<KeyFile> out;
    if (token_.fn().SKF_GetFileInfo(token_.app, SkfText(kSealFile), &file.attr) == SAR_OK) {
      file.bytes.assign(file.attr.FileSize, 0);
      ULONG n = file.attr.FileSize;
      EXPECT_EQ(token_.fn().SKF_ReadFile(token_.app, SkfText(kSealFile), 0, n, file.bytes.data(), &n), SAR_OK);
      file.bytes.resize(n);
      out = file;
    }
    token_.Close();
    return out;
  }
  // An old seal file of these bytes and rights, written after the user PIN.
  void PutOld(const std::string& bytes, ULONG readRights, ULONG writeRights) {
    token_.Open();
    ULONG retries = 0;
    const SkfFunctions& fn = token_.fn();
    ASSERT_EQ(fn.SKF_VerifyPIN(token_.app, USER_TYPE, SkfText(testsupport::kUserPin), &retries), SAR_OK);
    ASSERT_EQ(fn.SKF_CreateFile(token_.app, SkfText(kSealFile), 64, readRights, writeRights), SAR_OK);
    Bytes data(bytes.begin(), bytes.end());
    ASSERT_EQ(fn.SKF_WriteFile(token_.app, SkfText(kSealFile), 0, data.data(), static_cast<ULONG>(data.size())),
              SAR_OK);
    token_.Close();
  }
  // The plain body of a stored container, read by the independent reader.
  Bytes PeerBody(const Bytes& stored) {
    const std::string file = dir_.File("seal.bin");
    testsupport::WriteFile(file, std::string(stored.begin(), stored.end()));
    const std::string keyHex = testsupport::ToHex(Bytes(kDefaultSealKey.begin(), kDefaultSealKey.end()));
    const std::string peer = std::string(KEYSIGN_SOURCE_DIR) + "/tests/seals/seal_peer.py";
    const auto r = testsupport::Run("python3 " + ShellQuote(peer) + " read " + keyHex + " " + ShellQuote(file));
    EXPECT_EQ(r.exitCode, 0);
    return testsupport::FromHex(r.out.substr(0, r.out.find('\n')));
  }

  testsupport::SealScope seals_;
};

TEST_F(WritePic, ThePictureIsTheKeysSealFileForAnyReader) {
  const Bytes bmp = testsupport::Bmp24File(5, 3);
  ASSERT_EQ(Write(bmp, 5, 3), 0);
  const auto file = Read();
  ASSERT_TRUE(file);
  EXPECT_EQ(file->attr.FileSize, file->bytes.size());
  EXPECT_EQ(file->attr.ReadRights, SECURE_ANYONE_ACCOUNT);
  EXPECT_EQ(file->attr.WriteRights, SECURE_ANYONE_ACCOUNT);

  const Bytes body = PeerBody(file->bytes);
  EXPECT_EQ(body, g_sealBody);  // the new container stays the open one
  ASSERT_EQ(body.size(), 8u + 296 + (bmp.size() - 54) + 14);
  const uint8_t* record = body.data() + 8;
  EXPECT_EQ(Le16(record + 12), 1);  // a picture
  EXPECT_EQ(Le16(record + 14), 1);  // flags
  EXPECT_EQ(record[27], 24);
  const char* texts[] = {"12345678", "pxrseal", "CompName", "MakeSealName"};
  for (int i = 0; i < 4; ++i) EXPECT_STREQ(reinterpret_cast<const char*>(record + 28 + 64 * i), texts[i]);
  EXPECT_EQ(Le32(record + 284), 1u);
  EXPECT_EQ(Le16(record + 292), 5);
  EXPECT_EQ(Le16(record + 294), 3);
  EXPECT_EQ(Bytes(record + 296, record + 296 + (bmp.size() - 54)), Bytes(bmp.begin() + 54, bmp.end()));
}

TEST_F(WritePic, ANewPictureReplacesTheOldSealAndNeedsNoContainer) {
  ASSERT_EQ(Write(testsupport::Bmp24File(5, 3), 5, 3), 0);
  const Bytes larger = testsupport::Bmp24File(40, 30);
  ASSERT_EQ(Write(larger, 40, 30, "NoSuchContainer"), 0);
  ASSERT_EQ(Write(larger, 40, 30, nullptr), 0);
  const auto file = Read();
  ASSERT_TRUE(file);
  const Bytes body = PeerBody(file->bytes);
  ASSERT_GE(body.size(), 8u + 296);
  EXPECT_EQ(Bytes(body.begin() + 8 + 296, body.end() - 14), Bytes(larger.begin() + 54, larger.end()));
}

TEST_F(WritePic, TheOldSealStaysWhenTheNewOneDoesNotMakeIt) {
  const struct {
    const char* name;
    const char* fault;
    ULONG readRights, writeRights;
    int expected;
  } cases[] = {
      {"deleteRefused", "", SECURE_ANYONE_ACCOUNT, SECURE_USER_ACCOUNT, -4},
      {"oldUnreadable", "", SECURE_USER_ACCOUNT, SECURE_ANYONE_ACCOUNT, -4},
      {"deleteFails", "SKF_DeleteFile:1", SECURE_ANYONE_ACCOUNT, SECURE_ANYONE_ACCOUNT, -4},
      {"createAfterDeleteFails", "SKF_CreateFile:2", SECURE_ANYONE_ACCOUNT, SECURE_ANYONE_ACCOUNT,
       -4},
      {"writeFails", "SKF_WriteFile:1", SECURE_ANYONE_ACCOUNT, SECURE_ANYONE_ACCOUNT, -5},
  };
  const std::string old = "the old seal container";
  for (const auto& c : cases) {
    PutOld(old, c.readRights, c.writeRights);
    // Rights that the export cannot read by are read here after the PIN.
    {
      testsupport::ScopedEnv fault("SOFTSKF_FAULT", c.fault);
      EXPECT_EQ(Write(testsupport::Bmp24File(5, 3), 5, 3), c.expected) << c.name;
    }
    token_.Open();
    ULONG retries = 0;
    ASSERT_EQ(token_.fn().SKF_VerifyPIN(token_.app, USER_TYPE, SkfText(testsupport::kUserPin), &retries), SAR_OK);
    FILEATTRIBUTE attr{};
    ASSERT_EQ(token_.fn().SKF_GetFileInfo(token_.app, SkfText(kSealFile), &attr), SAR_OK) << c.name;
    EXPECT_EQ(attr.FileSize, 64u) << c.name;
    EXPECT_EQ(attr.ReadRights, c.readRights) << c.name;
    EXPECT_EQ(attr.WriteRights, c.writeRights) << c.name;
    Bytes bytes(64, 0);
    ULONG n = 64;
    ASSERT_EQ(token_.fn().SKF_ReadFile(token_.app, SkfText(kSealFile), 0, n, bytes.data(), &n), SAR_OK);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + old.size()), old) << c.name;
    EXPECT_EQ(token_.fn().SKF_DeleteFile(token_.app, SkfText(kSealFile)), SAR_OK);
    token_.Close();
  }
}

TEST_F(WritePic, AFailedFirstWriteLeavesNoSealFile) {
  testsupport::ScopedEnv fault("SOFTSKF_FAULT", "SKF_WriteFile:1");
  EXPECT_EQ(Write(testsupport::Bmp24File(5, 3), 5, 3), -5);
  EXPECT_FALSE(Read());
}

// Pokes a little-endian field of a valid 6 x 4 picture.
Bytes Poked(size_t at, uint32_t value, int bytes = 4) {
  Bytes bmp = testsupport::Bmp24File(6, 4);
  for (int i = 0; i < bytes; ++i) bmp[at + i] = static_cast<uint8_t>(value >> (8 * i));
  return bmp;
}

TEST_F(WritePic, OnlyAnUncompressedBottomUp24BitPictureOfTheGivenSizeIsTaken) {
  const Bytes good = testsupport::Bmp24File(6, 4);
  Bytes cut = good;
  cut.pop_back();
  Bytes gap = Poked(10, 58);
  gap.insert(gap.begin() + 54, 4, 0);
  const struct {
    const char* name;
    Bytes bmp;
    int width, height;
  } cases[] = {
      {"headersOnlyPart", Bytes(good.begin(), good.begin() + 53), 6, 4},
      {"notBm", Poked(0, 'X', 1), 6, 4},
      {"eightBit", Poked(28, 8, 2), 6, 4},
      {"topDown", Poked(22, static_cast<uint32_t>(-4)), 6, 4},
      {"compressed", Poked(30, 1), 6, 4},
      {"largerInfoHeader", Poked(14, 108), 6, 4},
      {"rowsAfterAGap", gap, 6, 4},
      {"rowsCutShort", cut, 6, 4},
      {"otherWidth", good, 7, 4},
      {"otherHeight", good, 6, 3},
      {"noWidth", good, 0, 4},
      {"tooWide", good, 0x10006, 4},
  };
  for (const auto& c : cases) EXPECT_EQ(Write(c.bmp, c.width, c.height), -3) << c.name;
  EXPECT_EQ(QJ_WritePic(kLibrary, kDev, kApp, "Keys", "", 6, 4), -2);
  EXPECT_EQ(QJ_WritePic(kLibrary, kDev, kApp, "Keys", nullptr, 6, 4), -2);
  EXPECT_FALSE(Read());
  EXPECT_EQ(Write(good, 6, 4), 0);
}

TEST_F(WritePic, AKeyThatCannotBeReachedGivesMinusOne) {
  const std::string pic = Base64(testsupport::Bmp24File(5, 3));
  EXPECT_EQ(QJ_WritePic("NoSuchSKF.dll", kDev, kApp, "Keys", pic.c_str(), 5, 3), -1);
  EXPECT_EQ(QJ_WritePic("TestSkfOneKey.dll", kDev, kApp, "Keys", pic.c_str(), 5, 3), -1);
  EXPECT_EQ(QJ_WritePic(kLibrary, "NoKey", kApp, "Keys", pic.c_str(), 5, 3), -1);
  EXPECT_EQ(QJ_WritePic(kLibrary, kDev, "NoApp", "Keys", pic.c_str(), 5, 3), -1);
  EXPECT_EQ(QJ_WritePic(nullptr, kDev, kApp, "Keys", pic.c_str(), 5, 3), -1);
  EXPECT_EQ(QJ_WritePic(kLibrary, nullptr, kApp, "Keys", pic.c_str(), 5, 3), -1);
  EXPECT_EQ(QJ_WritePic(kLibrary, kDev, nullptr, "Keys", pic.c_str(), 5, 3), -1);
  EXPECT_FALSE(Read());
}

TEST_F(WritePic, TheSealReadersOfTheLibraryGiveThePixelRowsBack) {
  token_.WriteDeviceTable("SoftSKF Cryptographic Service Provider");
  const Bytes bmp = testsupport::Bmp24File(33, 7);  // rows padded to 100 bytes
  ASSERT_EQ(Write(bmp, 33, 7), 0);
  int len = -1;
  ASSERT_EQ(LoadSealFromKeyByDevName(kDev, nullptr, &len, 0), 0);
  Bytes stored(static_cast<size_t>(len), 0);
  ASSERT_EQ(LoadSealFromKeyByDevName(kDev, stored.data(), &len, 0), 0);
  EXPECT_EQ(stored, Read()->bytes);

  int bitsLen = -1, infoLen = -1, headerLen = -1;
  ASSERT_EQ(GetBmpFromSealData(stored.data(), len, nullptr, &bitsLen, nullptr, &infoLen, nullptr, &headerLen), 0);
  Bytes bits(static_cast<size_t>(bitsLen)), info(static_cast<size_t>(infoLen)), header(static_cast<size_t>(headerLen));
  ASSERT_EQ(GetBmpFromSealData(stored.data(), len, bits.data(), &bitsLen, info.data(), &infoLen, header.data(),
                               &headerLen),
            0);
  EXPECT_EQ(bits, Bytes(bmp.begin() + 54, bmp.end()));
  EXPECT_EQ(Le32(info.data() + 4), 33u);
  EXPECT_EQ(Le32(info.data() + 8), 7u);
  EXPECT_EQ(Le16(info.data() + 14), 24);
}

}  // namespace
