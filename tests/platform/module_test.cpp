// Loading libraries by file name, only from the device directory.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/win32/module.h"
#include "support/process.h"

namespace {

// Points KEYSIGN_DEVICE_DIR at the folder with the built probe library for the length of each
// test. The variable belongs to the whole process, so TearDown has to put the old value back.
class ModuleLoader : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("KEYSIGN_DEVICE_DIR");
    // Copied at once, because the setenv below may invalidate the pointer from getenv.
    saved_ = old ? old : "";
    setenv("KEYSIGN_DEVICE_DIR", KEYSIGN_TEST_MODULE_DIR, 1);
  }
  void TearDown() override { setenv("KEYSIGN_DEVICE_DIR", saved_.c_str(), 1); }
  std::string saved_;
};

TEST_F(ModuleLoader, DllNamesLoadFromTheDeviceDirectory) {
  // All six names lead to the one file Probe.so: .dll stands for .so, and case is ignored in both
  // name and extension.
  for (const char* name : {"Probe.dll", "Probe.DLL", "Probe.so", "probe.dll", "PROBE.Dll", "pRoBe.SO"}) {
    SCOPED_TRACE(name);
    HMODULE module = LoadLibraryA(name);
    ASSERT_NE(module, nullptr);
    auto answer = platform::GetProc<int (*)()>(module, "ProbeAnswer");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    EXPECT_EQ(GetProcAddress(module, "Missing"), nullptr);
    EXPECT_TRUE(FreeLibrary(module));
  }
}

TEST_F(ModuleLoader, PathsAndMissingNamesAreRefused) {
  const std::string absolute = std::string(KEYSIGN_TEST_MODULE_DIR) + "/Probe.so";
  // Separators of either kind, a drive prefix and other extensions are refused even where a
  // library exists: absolute names the real probe file, and libc.so.6 is a name the system's own
  // search would find.
  for (const char* name : {"", "../modules/Probe.dll", "..", "sub/Probe.dll", "sub\\Probe.dll", absolute.c_str(),
                           "C:Probe.dll", "Absent.dll", "libc.so.6", "Probe.dl", "Probe .dll"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(LoadLibraryA(name), nullptr);
  }
  EXPECT_EQ(LoadLibraryA(nullptr), nullptr);
  EXPECT_FALSE(FreeLibrary(nullptr));
  EXPECT_EQ(GetProcAddress(nullptr, "ProbeAnswer"), nullptr);
}

TEST_F(ModuleLoader, ScopedHandleFreesTheLibrary) {
  platform::ModuleHandle module(LoadLibraryA("Probe.dll"));
  ASSERT_TRUE(module);
  // The result is the device folder joined with the name, its .dll turned into .so.
  EXPECT_EQ(platform::ResolveDeviceLibrary("X.dll").value(), std::string(KEYSIGN_TEST_MODULE_DIR) + "/X.so");
}

// A link in the device folder that leads out of it is refused, and its
// target is never loaded (none of its code runs); a link to a library in the
// folder, and a device folder that is itself a link, load.
TEST(ModuleFolder, LinksThatLeadOutOfTheDeviceFolderAreRefused) {
  testsupport::TempDir dir, elsewhere;
  const std::string probe = std::string(KEYSIGN_TEST_MODULE_DIR) + "/Probe.so";
  // A copy is a file of its own, so loading it does not count as loading Probe.so, which the last
  // check looks for.
  std::filesystem::copy_file(probe, dir.File("Inner.so"));
  ASSERT_EQ(symlink(probe.c_str(), dir.File("Outside.so").c_str()), 0);
  // A relative target is resolved from the folder that holds the link, so this one stays inside.
  ASSERT_EQ(symlink("Inner.so", dir.File("Alias.so").c_str()), 0);
  // This link leads to a folder, and Folder.so below is a folder itself: the right extension alone
  // does not make a name loadable.
  ASSERT_EQ(symlink(elsewhere.path().c_str(), dir.File("Up.so").c_str()), 0);
  std::filesystem::create_directory(dir.File("Folder.so"));
  ASSERT_EQ(symlink(dir.path().c_str(), elsewhere.File("devices").c_str()), 0);

  struct Case {
    const char* folder;
    const char* name;
    bool loads;
  };
  // Kept in a variable because the cases hold only the pointer from c_str, which must stay valid
  // through the loop.
  const std::string linked = elsewhere.File("devices");
  const Case cases[] = {{dir.path().c_str(), "Outside.dll", false}, {dir.path().c_str(), "Up.dll", false},
                        {dir.path().c_str(), "Folder.dll", false},  {dir.path().c_str(), "Inner.dll", true},
                        {dir.path().c_str(), "Alias.dll", true},    {linked.c_str(), "Inner.dll", true},
                        // found by its name's letters in another case, then judged as the link it is
                        {dir.path().c_str(), "OUTSIDE.dll", false}, {dir.path().c_str(), "up.DLL", false},
                        {dir.path().c_str(), "alias.dll", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folder) + " " + c.name);
    testsupport::ScopedEnv env("KEYSIGN_DEVICE_DIR", c.folder);
    HMODULE module = LoadLibraryA(c.name);
    EXPECT_EQ(module != nullptr, c.loads);
    if (module) {
      EXPECT_EQ(platform::GetProc<int (*)()>(module, "ProbeAnswer")(), 42);
      // Frees each library before the next case. Inner.so is reached by several names, and a
      // handle left open would keep it loaded.
      FreeLibrary(module);
    }
  }
  // RTLD_NOLOAD returns a handle only if the library is already in the process and loads nothing
  // itself. It relies on the earlier tests having freed their own handles to Probe.so.
  void* outside = dlopen(probe.c_str(), RTLD_NOW | RTLD_NOLOAD);
  EXPECT_EQ(outside, nullptr) << "the library outside the folder was loaded";
  // A handle obtained with RTLD_NOLOAD also counts as a reference and has to be given back.
  if (outside) dlclose(outside);
}

// Of names that differ only in case, the exact one wins, else the first in
// byte order.
TEST(ModuleFolder, CaseOfNamesIsIgnoredPreferringTheExactName) {
  testsupport::TempDir dir;
  const std::string probe = std::string(KEYSIGN_TEST_MODULE_DIR) + "/Probe.so";
  // The three names must be separate files, so the temporary folder has to be on a case-sensitive
  // file system.
  for (const char* name : {"Twin.so", "TWIN.so", "twin.so"}) std::filesystem::copy_file(probe, dir.File(name));
  testsupport::ScopedEnv env("KEYSIGN_DEVICE_DIR", dir.path().c_str());
  // Capitals sort before small letters, so the byte order is TWIN.so, Twin.so, twin.so. "tWiN.dll"
  // has no exact match and gets the first, while "twin.dll" gets twin.so although it sorts last.
  const struct {
    const char* name;
    const char* file;
  } cases[] = {{"twin.dll", "twin.so"}, {"TWIN.DLL", "TWIN.so"}, {"tWiN.dll", "TWIN.so"}, {"Twin.so", "Twin.so"}};
  for (const auto& c : cases) {
    EXPECT_EQ(platform::ResolveDeviceLibrary(c.name).value(), dir.File(c.file)) << c.name;
    platform::ModuleHandle module(LoadLibraryA(c.name));
    EXPECT_TRUE(module) << c.name;
  }
}

}  // namespace
