// Copies of whole application files on the software token, also from a
// library that reports a size no key holds.
#include <gtest/gtest.h>

#include <string>

#include "frame/export_args.h"
#include "keys/skf_file.h"
#include "keysign.h"
#include "support/seal_fixture.h"
#include "support/softskf.h"

namespace {

using testsupport::Bytes;

constexpr char kFile[] = "_QOVA_SEALNAME_";

class SkfFileCopies : public ::testing::Test {
 protected:
  // A file of that size whose first bytes are head, readable by anyone.
  void Put(ULONG size, const std::string& head) {
    token_.Open();
    ULONG retries = 0;
    const SkfFunctions& fn = token_.fn();
    ASSERT_EQ(fn.SKF_VerifyPIN(token_.app, USER_TYPE, SkfText(testsupport::kUserPin), &retries), SAR_OK);
    fn.SKF_DeleteFile(token_.app, SkfText(kFile));
    ASSERT_EQ(fn.SKF_CreateFile(token_.app, SkfText(kFile), size, SECURE_ANYONE_ACCOUNT, SECURE_ANYONE_ACCOUNT),
              SAR_OK);
    Bytes bytes(head.begin(), head.end());
    ASSERT_EQ(fn.SKF_WriteFile(token_.app, SkfText(kFile), 0, bytes.data(), static_cast<ULONG>(bytes.size())),
              SAR_OK);
    token_.Close();
  }
  // The size that the token reports from now on, whatever the file holds.
  void ReportSize(unsigned long long size) {
    const std::string attr = token_.home.File("tokens/") + testsupport::kDevice + "/" +
                             testsupport::kApplication + "/files/" + kFile + "/attr.rec";
    std::string text = testsupport::ReadFile(attr);
    const size_t at = text.find("size=");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, text.find('\n', at) - at, "size=" + std::to_string(size));
    testsupport::WriteFile(attr, text);
  }
  std::optional<SkfFileCopy> Copy() {
    const SkfDevice device = ConnectSkfDevice(token_.fn(), testsupport::kDevice);
    const SkfApplication application = device ? OpenSkfApplication(device, testsupport::kApplication)
                                              : SkfApplication();
    if (!application) ADD_FAILURE() << "no application";
    return application ? ReadSkfFile(application, kFile) : std::nullopt;
  }

  testsupport::SoftSkfToken token_;
};

TEST_F(SkfFileCopies, ASizeAboveTheBoundIsRefusedBeforeAnythingIsAllocated) {
  const std::string head = "the seal container";
  const struct {
    ULONG created;
    unsigned long long reported;  // 0: as created
    bool copied;
  } cases[] = {
      {64, 0, true},
      {kMaxSkfFileCopy, 0, true},
      {64, kMaxSkfFileCopy + 1ull, false},
      {64, 0xFFFFFFFFull, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reported ? c.reported : c.created);
    Put(c.created, head);
    if (c.reported) ReportSize(c.reported);
    const auto copy = Copy();
    ASSERT_EQ(copy.has_value(), c.copied);
    if (!copy) continue;
    EXPECT_EQ(copy->size, c.created);
    EXPECT_EQ(copy->readRights, SECURE_ANYONE_ACCOUNT);
    ASSERT_EQ(copy->bytes.size(), c.created);
    EXPECT_EQ(std::string(copy->bytes.begin(), copy->bytes.begin() + head.size()), head);
  }
}

TEST_F(SkfFileCopies, QJWritePicLeavesAnOldFileOfAnUnbelievableSizeAlone) {
  Put(64, "old");
  ReportSize(0xFFFFFFF0ull);
  testsupport::SealScope seals;
  const Bytes bmp = testsupport::Bmp24File(5, 3);
  EXPECT_EQ(QJ_WritePic("SoftSKF.dll", testsupport::kDevice, testsupport::kApplication, testsupport::kContainer,
                        frame::ToBase64(bmp.data(), bmp.size()).c_str(), 5, 3),
            -4);
  token_.Open();
  FILEATTRIBUTE attr{};
  EXPECT_EQ(token_.fn().SKF_GetFileInfo(token_.app, SkfText(kFile), &attr), SAR_OK);
  EXPECT_EQ(attr.FileSize, 0xFFFFFFF0u);
  token_.Close();
}

}  // namespace
