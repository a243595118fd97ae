// keysign list: the certificate-and-seal list of the demo token as a table
// and as JSON text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/cert_peer.h"
#include "support/demo_token.h"
#include "support/json_peer.h"
#include "support/process.h"

namespace {

using testsupport::ShellQuote;

// The tests change files under the home of token_, which comes from the base class, and undo each
// change so that the next test finds the device table in place and no picture.
class ListCli : public testsupport::SharedDemoToken<::testing::Test> {
 protected:
  testsupport::ProcessResult Cli(const std::string& args) {
    return testsupport::Run("LC_ALL=C.UTF-8 " + ShellQuote(KEYSIGN_CLI) + " list " + args + " 2>&1");
  }
  std::string Serial() const { return testsupport::PeerSerialHex(token_->signCertDer); }
};

TEST_F(ListCli, ATableOfTheSigningCertificates) {
  if (!testsupport::HaveTool("openssl")) GTEST_SKIP() << "openssl missing";
  std::filesystem::create_directories(token_->home.File("seals"));
  const std::string picture = token_->home.File("seals/" + Serial());
  // The content is no more than a GIF signature; the file's name, the serial of the signing
  // certificate, ties it to the row, whose last column must then be 1.
  testsupport::WriteFile(picture, "GIF89a");
  for (const char* args : {"", "--vudo"}) {
    SCOPED_TRACE(args);
    const auto r = Cli(args);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.out.rfind("DEVICE", 0), 0u) << r.out;
    // The newline in the pattern ties the device name to the start of a row; row is the position
    // of that newline, hence the + 1 below.
    const size_t row = r.out.find("\nSoftSKF-Demo ");
    ASSERT_NE(row, std::string::npos) << r.out;
    const std::string line = r.out.substr(row + 1, r.out.find('\n', row + 1) - row - 1);
    EXPECT_NE(line.find(" " + Serial() + " "), std::string::npos) << line;
    EXPECT_NE(line.find("  SM2  "), std::string::npos) << line;
    EXPECT_EQ(line.back(), '1') << line;
  }
  std::filesystem::remove(picture);
}

TEST_F(ListCli, JsonTextThatPythonReads) {
  if (!testsupport::HaveTool("python3")) GTEST_SKIP() << "python3 missing";
  for (const char* args : {"--json", "--vudo --json"}) {
    SCOPED_TRACE(args);
    const auto r = Cli(args);
    ASSERT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.out.rfind("{ \"CertAndSeallist\": [ { \"CertType\": \"2\", ", 0), 0u) << r.out;
    // The terminal's encoding here is UTF-8.
    const auto parsed = testsupport::Run(
        "python3 -c 'import json, sys; d = json.load(sys.stdin); print(d[\"CertAndSeallist\"][0][\"strCertBase64\"])'",
        r.out);
    // Python's print adds the newline.
    EXPECT_EQ(parsed.out, token_->signCertB64 + "\n");
  }
}

TEST_F(ListCli, WithoutDeviceTableOrWithArguments) {
  const std::string table = token_->home.File("devices.json");
  std::filesystem::rename(table, table + ".off");
  const auto none = Cli("");
  // The table goes back right after the call, before the checks, since the other calls and tests
  // need it.
  std::filesystem::rename(table + ".off", table);
  EXPECT_EQ(none.exitCode, 1);
  EXPECT_NE(none.out.find("no device table"), std::string::npos);
  EXPECT_EQ(Cli("extra").exitCode, 2);
  EXPECT_EQ(Cli("--sealed").exitCode, 2);
  EXPECT_EQ(Cli("--help").exitCode, 0);
}

}  // namespace
