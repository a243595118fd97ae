// Loading libraries by file name, only from the device directory.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/win32/module.h"

namespace {

class ModuleLoader : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* old = std::getenv("KEYSIGN_DEVICE_DIR");
    saved_ = old ? old : "";
    setenv("KEYSIGN_DEVICE_DIR", KEYSIGN_TEST_MODULE_DIR, 1);
  }
  void TearDown() override { setenv("KEYSIGN_DEVICE_DIR", saved_.c_str(), 1); }
  std::string saved_;
};

TEST_F(ModuleLoader, DllNamesLoadFromTheDeviceDirectory) {
  for (const char* name : {"Probe.dll", "Probe.DLL", "Probe.so"}) {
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
  for (const char* name : {"", "../modules/Probe.dll", "..", "sub/Probe.dll", "sub\\Probe.dll", absolute.c_str(),
                           "C:Probe.dll", "Absent.dll", "libc.so.6"}) {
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
  EXPECT_EQ(platform::ResolveDeviceLibrary("X.dll").value(), std::string(KEYSIGN_TEST_MODULE_DIR) + "/X.so");
}

}  // namespace
