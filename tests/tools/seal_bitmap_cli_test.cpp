// keysign seal show and keysign seal export-bmp on the software token, over
// a seal that keysign seal write stored.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "support/process.h"
#include "support/softskf.h"

namespace {

using testsupport::ShellQuote;

class CliSealBitmap : public ::testing::Test {
 protected:
  void SetUp() override {
    token_.WriteDeviceTable("Soft CSP");
    bmp_ = dir_.File("p.bmp");
    // A 7 x 3 24-bit BMP written by python.
    ASSERT_EQ(testsupport::Run("python3 -c " +
                               ShellQuote("import struct,sys\n"
                                          "w,h=7,3\n"
                                          "bits=bytes(range(24))*h\n"
                                          "open(sys.argv[1],'wb').write(b'BM'+struct.pack('<IHHI',54+len(bits),0,0,54)"
                                          "+struct.pack('<IiiHHIIiiII',40,w,h,1,24,0,len(bits),0,0,0,0)+bits)\n") +
                               " " + ShellQuote(bmp_))
                  .exitCode,
              0);
    ASSERT_EQ(Cli(std::string("seal write --dll SoftSKF.dll --dev ") + testsupport::kDevice + " --app " +
                  testsupport::kApplication + " --bmp " + ShellQuote(bmp_))
                  .exitCode,
              0);
  }
  testsupport::ProcessResult Cli(const std::string& args) {
    return testsupport::Run("LC_ALL=C.UTF-8 " + ShellQuote(KEYSIGN_CLI) + " " + args + " 2>&1");
  }

  testsupport::SoftSkfToken token_;
  testsupport::TempDir dir_;
  std::string bmp_;
};

TEST_F(CliSealBitmap, ShowsAndExportsTheSealPicture) {
  const std::string dev = std::string(" --dev ") + testsupport::kDevice;
  const auto shown = Cli("seal show" + dev);
  EXPECT_EQ(shown.exitCode, 0) << shown.out;
  EXPECT_NE(shown.out.find("picture: 7 x 3, 24 bits a pixel, a BMP file of 126 bytes\n"), std::string::npos)
      << shown.out;
  EXPECT_EQ(Cli("seal show --present").out, shown.out.substr(0, shown.out.find(" from ")) +
                                                " from the first present key\npicture: 7 x 3, 24 bits a pixel, a "
                                                "BMP file of 126 bytes\n");

  // The picture comes back as the BMP file that was stored.
  const std::string out = dir_.File("out.bmp");
  ASSERT_EQ(Cli("seal export-bmp" + dev + " --out " + ShellQuote(out)).exitCode, 0);
  EXPECT_EQ(testsupport::ReadFile(out), testsupport::ReadFile(bmp_));

  // The stored container as a file, read back from the token.
  const std::string stored = dir_.File("seal.bin");
  ASSERT_EQ(Cli(std::string("token read-file ") + testsupport::kDevice + " _QOVA_SEALNAME_ " + ShellQuote(stored) +
                " --app " + testsupport::kApplication)
                .exitCode,
            0);
  EXPECT_EQ(Cli("seal show --in " + ShellQuote(stored)).exitCode, 0);
  // Never exported over itself, by its own name or another.
  const std::string link = dir_.File("link.bin");
  ASSERT_EQ(::link(stored.c_str(), link.c_str()), 0);
  const std::string before = testsupport::ReadFile(stored);
  for (const std::string& target : {stored, link}) {
    const auto r = Cli("seal export-bmp --in " + ShellQuote(stored) + " --out " + ShellQuote(target));
    EXPECT_EQ(r.exitCode, 2) << r.out;
    EXPECT_NE(r.out.find("--out names the --in file"), std::string::npos) << r.out;
  }
  EXPECT_EQ(testsupport::ReadFile(stored), before);

  // The library's own file beside the program.
  const std::string base = "cli-" + std::to_string(getpid());
  const auto written = Cli("seal export-bmp" + dev + " --name " + base);
  ASSERT_EQ(written.exitCode, 0) << written.out;
  const std::string path = written.out.substr(0, written.out.size() - 1);
  EXPECT_EQ(path.substr(path.size() - base.size() - 19), "/QOVA_BMP_TEMP/" + base + ".bmp");
  EXPECT_EQ(testsupport::ReadFile(path), testsupport::ReadFile(bmp_));
  unlink(path.c_str());
}

TEST_F(CliSealBitmap, Failures) {
  const struct {
    std::string args;
    int exitCode;
    std::string out;
  } cases[] = {
      {"seal show --in " + ShellQuote(bmp_), 1, "picture: none (not a seal container)\n"},
      {"seal show --dev NoSuchKey", 1, "keysign seal: no seal read from device NoSuchKey\n"},
      {"seal export-bmp --dev NoSuchKey --name x", 1,
       "keysign seal: GetSealBmpFromDevAndBMPFileName failed: -1 (no seal read)\n"},
      {std::string("seal export-bmp --dev ") + testsupport::kDevice + " --name ../x", 1,
       "keysign seal: GetSealBmpFromDevAndBMPFileName failed: -3 (no file written there)\n"},
      {"seal export-bmp --in " + ShellQuote(bmp_) + " --out " + ShellQuote(dir_.File("no.bmp")), 1,
       "keysign seal: GetBmpFromSealData failed: -1 (not a seal container)\n"},
      {"seal show", 2, ""},
      {"seal show --dev a --present", 2, ""},
      {"seal export-bmp --present", 2, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const auto r = Cli(c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out;
    if (!c.out.empty()) {
      EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
    }
  }
  EXPECT_NE(access(dir_.File("no.bmp").c_str(), F_OK), 0);
  for (const char* help : {"seal show --help", "seal export-bmp --help"}) {
    const auto r = Cli(help);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_NE(r.out.find("keysign seal export-bmp"), std::string::npos);
  }
}

TEST_F(CliSealBitmap, ABadSealKeySettingIsNamedByTheVerbsOfContainers) {
  const std::string dev = std::string(" --dev ") + testsupport::kDevice;
  const std::string out = dir_.File("bad.bmp");
  testsupport::ScopedEnv key("KEYSIGN_SEAL_KEY", "00112233");
  for (const std::string& args :
       {"seal show" + dev, "seal export-bmp" + dev + " --out " + ShellQuote(out), "seal export-bmp" + dev,
        "seal write --dll SoftSKF.dll" + dev + " --app " + testsupport::kApplication + " --bmp " + ShellQuote(bmp_)}) {
    SCOPED_TRACE(args);
    const auto r = Cli(args);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "keysign seal: KEYSIGN_SEAL_KEY must be 32 hexadecimal digits (K1 then K2)\n");
  }
  EXPECT_NE(access(out.c_str(), F_OK), 0);
}

}  // namespace
