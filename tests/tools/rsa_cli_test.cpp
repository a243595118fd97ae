#include <gtest/gtest.h>

#include "support/rsa_store.h"

namespace {

using namespace testsupport;

std::string Cli(const std::string& args, int expect = 0) {
  ProcessResult r = Run(std::string(KEYSIGN_CLI) + " " + args + " 2>/dev/null");
  EXPECT_EQ(r.exitCode, expect) << args;
  while (!r.out.empty() && r.out.back() == '\n') r.out.pop_back();
  return r.out;
}

TEST(RsaCli, SignVerifyEnvelopeOpen) {
  RsaStoreHome store;
  RsaIdentity id("Tool User");
  store.Import(id);
  TempDir dir;
  const std::string cert = ShellQuote(id.certPem);

  const std::string sig = Cli("rsa sign --signer " + cert + " --text 'hello tool'");
  EXPECT_EQ(Cli("rsa verify --sig " + sig + " --text 'hello tool'"), "valid: Tool User");
  Cli("rsa verify --sig " + sig + " --text 'other'", 1);
  const std::string attached = Cli("rsa sign --attached --dn 'Tool User' --text 'inside'");
  EXPECT_EQ(Cli("rsa verify --attached --sig " + attached), "valid: Tool User\ninside");
  const std::string raw = Cli("rsa sign --raw --signer " + cert + " --text 'raw'");
  EXPECT_EQ(Cli("rsa verify --raw --cert " + cert + " --sig " + raw + " --text 'raw'"), "valid");

  const std::string env = Cli("rsa envelope --to " + cert + " --text 'sealed'");
  EXPECT_EQ(Cli("rsa open --text " + env), "sealed");
  WriteFile(dir.File("in"), "file content");
  Cli("rsa envelope --signed --signer " + cert + " --to " + cert + " --in " + ShellQuote(dir.File("in")) +
      " --out " + ShellQuote(dir.File("env")));
  EXPECT_EQ(Cli("rsa check " + ShellQuote(dir.File("env"))), "intact");
  Cli("rsa open --signed --in " + ShellQuote(dir.File("env")) + " --out " + ShellQuote(dir.File("plain")));
  EXPECT_EQ(ReadFile(dir.File("plain")), "file content");
  Cli("rsa sign --text a --in b", 2);
}

}  // namespace
