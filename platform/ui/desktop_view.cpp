// The desktop view is a module of its own (libkeysign-gtk.so), so that GTK
// is loaded only by a process that shows a dialog while a display is there.
// It is found beside the module that holds keysign (in ../lib for a program
// in bin/), or through KEYSIGN_GTK_MODULE: an absolute path to a file in one
// of those folders or in the device folder, nothing else.  It is loaded
// once and kept for the life of the process: GTK cannot be unloaded.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/ui/backend.h"
#include "platform/win32/module.h"

namespace platform::ui {
namespace {

constexpr const char* kModuleName = "libkeysign-gtk.so";
constexpr const char* kEntryName = "KeysignGtkBackend";

std::optional<std::string> DesktopViewPath() {
  const std::string own = OwnModuleDir();
  const std::string installed = own + "/../lib";
  if (const char* configured = secure_getenv("KEYSIGN_GTK_MODULE"); configured && *configured) {
    if (configured[0] != '/') return std::nullopt;
    for (const std::string& dir : {own, installed, DeviceLibraryDir()}) {
      if (auto real = RealPathInside(configured, dir)) return real;
    }
    return std::nullopt;
  }
  const std::string beside = own + "/" + kModuleName;
  const std::string besideLib = installed + "/" + kModuleName;
  if (::access(beside.c_str(), F_OK) != 0 && ::access(besideLib.c_str(), F_OK) == 0) return besideLib;
  return beside;
}

DialogBackend* Load() {
  const auto path = DesktopViewPath();
  void* module = path ? dlopen(path->c_str(), RTLD_NOW | RTLD_LOCAL) : nullptr;
  if (!module) return nullptr;
  auto entry = reinterpret_cast<DialogBackend* (*)()>(dlsym(module, kEntryName));
  if (!entry) {
    dlclose(module);
    return nullptr;
  }
  // Once GTK has started (even when it found no display) it stays loaded.
  return entry();
}

}  // namespace

DialogBackend* DesktopViewBackend() {
  static DialogBackend* const backend = Load();
  return backend;
}

}  // namespace platform::ui
