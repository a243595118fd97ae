// Loading of libraries by file name, in place of the Win32 loader.
//
// A name is resolved only inside the device-library directory
// (KEYSIGN_DEVICE_DIR; by default the folder "keysign-devices" beside the
// module that holds keysign).  Names with a path separator or ".." are
// refused, and a trailing ".dll" maps to ".so".  As on Windows, the case of
// letters does not matter: without a file of the exact name, a name that
// differs only in case is taken.  A library is loaded only
// when its real path lies in that directory, so a symbolic link there that
// leads elsewhere is refused.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/win32/types.h"

HMODULE LoadLibraryA(const char* fileName);
FARPROC GetProcAddress(HMODULE module, const char* procName);
BOOL FreeLibrary(HMODULE module);

namespace platform {

// Folder of the module (shared library or executable) that holds keysign.
std::string OwnModuleDir();

// The path of the host process's executable (GetModuleFileNameA of the
// process's own module), or nullopt when it cannot be had or is longer
// than MAX_PATH (260) characters.
std::optional<std::string> HostExecutablePath();

// The directory that library names resolve in.
std::string DeviceLibraryDir();

// Full path for a library name, or nullopt when the name is refused.
std::optional<std::string> ResolveDeviceLibrary(const char* fileName);

// The real path of a regular file directly inside dir (symbolic links
// resolved in both), or nullopt when it lies elsewhere or is missing.
std::optional<std::string> RealPathInside(const std::string& path, const std::string& dir);

// Typed lookup of an export: nullptr when missing.
template <typename Fn>
Fn GetProc(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(GetProcAddress(module, name));
}

struct ModuleFreer {
  void operator()(void* module) const { FreeLibrary(module); }
};
// A library loaded for the length of a scope.
using ModuleHandle = std::unique_ptr<void, ModuleFreer>;

}  // namespace platform
