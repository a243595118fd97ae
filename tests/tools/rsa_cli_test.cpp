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

  // Certificate files are PEM or DER; anything else is refused before any export runs.
  testsupport::Run("openssl x509 -outform DER -in " + cert + " -out " + ShellQuote(dir.File("cert.der")));
  const std::string derEnv = Cli("rsa envelope --to " + ShellQuote(dir.File("cert.der")) + " --text 'der'");
  EXPECT_EQ(Cli("rsa open --text " + derEnv), "der");
  Cli("rsa envelope --to " + ShellQuote(dir.File("in")) + " --text 'x'", 2);
}

TEST(RsaCli, SelectorsGoToTheExportsThatTakeThem) {
  RsaStoreHome store;
  RsaIdentity id("Selector User", {0x2A, 0x01});
  store.Import(id);
  const std::string cert = ShellQuote(id.certPem);
  const std::string raw = Cli("rsa sign --raw --sn 2A01 --text 'by serial'");
  EXPECT_EQ(Cli("rsa verify --raw --cert " + cert + " --sig " + raw + " --text 'by serial'"), "valid");
  const std::string detached = Cli("rsa sign --dn 'Selector User' --text 'by subject'");
  EXPECT_EQ(Cli("rsa verify --sig " + detached + " --text 'by subject'"), "valid: Selector User");

  const struct {
    const char* args;
    const char* why;
  } refused[] = {
      {"rsa sign --raw --dn 'Selector User' --text x", "--raw chooses the signer by --sn, not --dn"},
      {"rsa sign --sn 2A01 --text x", "--sn goes with --raw; messages choose the signer by --dn"},
      {"rsa sign --attached --sn 2A01 --text x", "--sn goes with --raw"},
      {"rsa envelope --signed --sn 2A01 --to CERT --text x", "--sn goes with --raw"},
  };
  for (const auto& c : refused) {
    std::string args = c.args;
    if (auto at = args.find("CERT"); at != std::string::npos) args.replace(at, 4, cert);
    ProcessResult r = testsupport::Run(std::string(KEYSIGN_CLI) + " " + args + " 2>&1");
    EXPECT_EQ(r.exitCode, 2) << args;
    EXPECT_NE(r.out.find(c.why), std::string::npos) << r.out;
  }
}

}  // namespace
