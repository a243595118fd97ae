// The module-state switch: for the length of a scope, resources (dialog
// templates, bitmaps) are taken from keysign's own module rather than the
// host's.  Used exactly where the library's framework switches state.
#pragma once

namespace platform {

class ModuleStateGuard {
 public:
  ModuleStateGuard();
  ~ModuleStateGuard();
  ModuleStateGuard(const ModuleStateGuard&) = delete;
  ModuleStateGuard& operator=(const ModuleStateGuard&) = delete;

 private:
  bool previous_;
};

// True while a guard is active on the current call.
bool LibraryModuleStateActive();

// Number of switches since load; lets tests see which calls switch.
unsigned long ModuleStateSwitchCount();

}  // namespace platform
