// "keysign store import" as many processes run it: concurrent imports lose
// no entry and leave no key container without one, and an import that fails
// takes back the container it made.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "platform/cryptoapi/key_containers.h"
#include "platform/cryptoapi/store_file.h"
#include "platform/os/percent_text.h"
#include "support/cert_maker.h"
#include "support/process.h"
#include "support/store_fixture.h"

namespace {

using namespace testsupport;

MadeCert RsaCert(const std::string& cn, uint8_t serial) {
  CertSpec spec;
  spec.key = KeyKind::Rsa2048;
  spec.subject = {{"CN", cn}};
  spec.serial = {serial};
  return MakeCert(spec);
}

// A PKCS #12 file made by openssl, with its password file.
void MakePkcs12(const MadeCert& cert, const TempDir& work, const std::string& name) {
  WriteFile(work.File(name + ".pem"), cert.Pem());
  WriteFile(work.File(name + ".key"), cert.keyPem);
  ASSERT_EQ(testsupport::Run("openssl pkcs12 -export -in " + ShellQuote(work.File(name + ".pem")) + " -inkey " +
                ShellQuote(work.File(name + ".key")) + " -passout pass:s3cret -out " +
                ShellQuote(work.File(name + ".p12")))
                .exitCode,
            0);
}

// The containers on disk of the default import provider.
std::set<std::string> ContainerFolders() {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(platform::keys::ProviderDir(kMicrosoftProvider), ec)) {
    names.insert(e.path().filename().string());
  }
  return names;
}

class StoreImport : public ::testing::Test {
 public:
  void SetUp() override {
    setenv("KEYSIGN_HOME", home.path().c_str(), 1);
    MakePkcs12(RsaCert("Alice", 0x31), work, "a");
    MakePkcs12(RsaCert("Bob", 0x32), work, "b");
    WriteFile(work.File("pw"), "s3cret\n");
  }

  std::string Import(const std::string& p12, const std::string& more = "") const {
    return "timeout 120 " KEYSIGN_CLI " store import " + ShellQuote(work.File(p12 + ".p12")) + " --password-file " +
           ShellQuote(work.File("pw")) + " " + more;
  }

  TempDir home, work;
};

// 20 rounds of two imports at once, each into a physical store of its own so
// that every import is an entry of its own: all 40 are there, and the key
// containers are exactly those the entries name.
TEST_F(StoreImport, ConcurrentImportsLoseNothingAndLeaveNoOrphan) {
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    const std::string tag = std::to_string(round);
    const auto r = testsupport::Run("(" + Import("a", "--physical R" + tag + "a") + " >/dev/null 2>&1; echo a=$?) & (" +
                       Import("b", "--physical R" + tag + "b") + " >/dev/null 2>&1; echo b=$?) & wait");
    EXPECT_NE(r.out.find("a=0"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("b=0"), std::string::npos) << r.out;
  }
  auto entries = platform::store::LoadEntries();
  ASSERT_TRUE(entries);
  std::set<std::string> physical, named;
  for (const auto& entry : *entries) {
    physical.insert(entry.physical);
    ASSERT_TRUE(entry.key);
    named.insert(platform::PercentEncode(entry.key->container));
  }
  EXPECT_EQ(entries->size(), 40u);
  EXPECT_EQ(physical.size(), 40u);
  EXPECT_EQ(named.size(), 40u) << "each import has a container of its own";
  EXPECT_EQ(ContainerFolders(), named);
}

// Imports that fail: the store does not read or cannot be written, or the
// container cannot be made.  Nothing of the import stays: a container made
// for it is removed again, a key it replaced is put back.
struct FailedImport {
  const char* name;
  bool withoutFileAccess;  // the folders' modes matter: run as a user without the capability
  void (*prepare)(const StoreImport& t);
  const char* importArgs;
  const char* message;
  std::set<std::string> containersAfter;
};
void PrintTo(const FailedImport& c, std::ostream* os) { *os << c.name; }

void SpoilStore() {
  std::filesystem::create_directories(std::filesystem::path(platform::store::StoreFilePath()).parent_path());
  WriteFile(platform::store::StoreFilePath(), "not a store\n");
}

class FailedImports : public StoreImport, public ::testing::WithParamInterface<FailedImport> {
 protected:
  // A command as the case's user runs it.
  std::string AsUser(const std::string& command) const {
    if (!GetParam().withoutFileAccess || geteuid() != 0) return command;
    return "setpriv --reuid=nobody --regid=nogroup --clear-groups " + command;
  }
};

const FailedImport kFailedImports[] = {
    {"storeDoesNotRead", false, [](const StoreImport&) { SpoilStore(); }, "", "cannot write", {}},
    {"storeFolderReadOnly", true,
     [](const StoreImport& t) {
       ASSERT_EQ(testsupport::Run(t.Import("b", "--container Kept")).exitCode, 0);
       chmod((t.home.path() + "/store").c_str(), 0500);
     },
     "", "cannot write", {"Kept"}},
    {"keysFolderReadOnly", true,
     [](const StoreImport&) {
       std::filesystem::create_directories(platform::keys::ProviderDir(kMicrosoftProvider));
       chmod(platform::keys::ProviderDir(kMicrosoftProvider).c_str(), 0500);
     },
     "", "cannot write the key container", {}},
    {"replacedKeyPutBack", false,
     [](const StoreImport& t) {
       ASSERT_EQ(testsupport::Run(t.Import("b", "--container Box")).exitCode, 0);
       SpoilStore();
     },
     "--container Box", "cannot write", {"Box"}},
    {"containerWithoutThatKey", false,
     [](const StoreImport&) {
       std::filesystem::create_directories(platform::keys::ContainerDir(kMicrosoftProvider, "Box"));
       SpoilStore();
     },
     "--container Box", "cannot write", {"Box"}},
};

TEST_P(FailedImports, LeaveNoContainerAndNoKeyOfTheirOwn) {
  const FailedImport& c = GetParam();
  if (c.withoutFileAccess && geteuid() == 0 && !HaveTool("setpriv")) GTEST_SKIP() << "no setpriv";
  c.prepare(*this);
  if (HasFatalFailure()) return;
  const std::string boxKey = platform::keys::ContainerDir(kMicrosoftProvider, "Box") + "/exchange.pk8";
  const std::string keyBefore = ReadFile(boxKey), storeBefore = ReadFile(platform::store::StoreFilePath());
  if (c.withoutFileAccess && geteuid() == 0) {
    ASSERT_EQ(testsupport::Run("chown -R nobody:nogroup " + ShellQuote(home.path()) + " " + ShellQuote(work.path())).exitCode, 0);
  }
  const auto r = testsupport::Run(AsUser(Import("a", c.importArgs)) + " 2>&1");
  EXPECT_EQ(r.exitCode, 1) << r.out;
  EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  EXPECT_EQ(ContainerFolders(), c.containersAfter);
  EXPECT_EQ(ReadFile(boxKey), keyBefore) << "the key in Box";
  EXPECT_EQ(ReadFile(platform::store::StoreFilePath()), storeBefore);
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedImports, ::testing::ValuesIn(kFailedImports),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
