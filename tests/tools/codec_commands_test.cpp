// keysign digest and keysign json.
#include <gtest/gtest.h>

#include <string>

#include "support/process.h"

namespace {

using testsupport::ShellQuote;

// Standard error is merged into the output, so the error texts can be compared too.
testsupport::ProcessResult Cli(const std::string& args, const std::string& input = "") {
  return testsupport::Run(ShellQuote(KEYSIGN_CLI) + " " + args + " 2>&1", input);
}

TEST(CliDigest, MatchesTheToolsForFilesAndStdin) {
  testsupport::TempDir dir;
  std::string data;
  // Cut to a byte, i * 7 runs through all 256 values because 7 is odd, so the data holds NUL and
  // newline bytes as well.
  for (int i = 0; i < 5000; ++i) data += static_cast<char>(i * 7);
  testsupport::WriteFile(dir.File("data.bin"), data);
  const std::string file = ShellQuote(dir.File("data.bin"));
  const std::pair<const char*, std::string> cases[] = {
      {"--md5", "md5sum"}, {"--sha256", "sha256sum"}, {"--sm3", "openssl dgst -sm3 -r"}};
  for (const auto& [flag, tool] : cases) {
    // The tools print the digest first and a name after it: 32 hex digits for md5sum, 64 for the
    // two others.
    const std::string expected = testsupport::Run(tool, data).out.substr(0, tool[0] == 'm' ? 32 : 64) + "\n";
    EXPECT_EQ(Cli(std::string("digest ") + flag + " " + file).out, expected) << flag;
    EXPECT_EQ(Cli(std::string("digest ") + flag + " -", data).out, expected) << flag;
  }
  EXPECT_EQ(Cli("digest --md5 -").out, "d41d8cd98f00b204e9800998ecf8427e\n");
  EXPECT_EQ(Cli("digest --sha256 -").exitCode, 1);  // Sha256Digest takes no empty data
  EXPECT_EQ(Cli("digest --md5 " + ShellQuote(dir.File("missing"))).exitCode, 1);
  // Exactly one digest option is needed: none or two give the usage code 2, where a failure on the
  // data gives 1.
  EXPECT_EQ(Cli("digest " + file).exitCode, 2);
  EXPECT_EQ(Cli("digest --md5 --sm3 " + file).exitCode, 2);
}

TEST(CliJson, RewritesOrReportsTheError) {
  auto ok = Cli("json -", "{\"b\": [1, 2.5], \"a\": \"x\\n\"}");
  EXPECT_EQ(ok.exitCode, 0);
  EXPECT_EQ(ok.out, "{ \"a\": \"x\\n\", \"b\": [ 1, 2.5 ] }\n");
  auto bad = Cli("json -", "true x");
  EXPECT_EQ(bad.exitCode, 1);
  // Positions count from 0, which puts the x of "true x" at 5.
  EXPECT_EQ(bad.out, "keysign json: SyntaxError: Unexpected token x at pos 5\n");
  EXPECT_EQ(Cli("json -", "").out, "keysign json: SyntaxError: Unexpected end of input\n");
  EXPECT_EQ(Cli("json").exitCode, 2);
}

}  // namespace
