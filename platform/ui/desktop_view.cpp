// The desktop view is a module of its own (libkeysign-gtk.so), so that GTK
// is loaded only by a process that shows a dialog while a display is there.
// It is found through KEYSIGN_GTK_MODULE (the module's path) or beside the
// module that holds keysign (in ../lib for a program in bin/), loaded once
// and kept for the life of the process: GTK cannot be unloaded.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/ui/backend.h"
#include "platform/win32/module.h"

namespace platform::ui {
namespace {

constexpr const char* kModuleName = "libkeysign-gtk.so";
constexpr const char* kEntryName = "KeysignGtkBackend";

std::string DesktopViewPath() {
  const char* configured = std::getenv("KEYSIGN_GTK_MODULE");
  if (configured && *configured) return configured;
  const std::string own = OwnModuleDir();
  const std::string beside = own + "/" + kModuleName;
  const std::string installed = own + "/../lib/" + kModuleName;
  if (::access(beside.c_str(), F_OK) != 0 && ::access(installed.c_str(), F_OK) == 0) return installed;
  return beside;
}

DialogBackend* Load() {
  void* module = dlopen(DesktopViewPath().c_str(), RTLD_NOW | RTLD_LOCAL);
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
