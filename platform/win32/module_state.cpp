#include "platform/win32/module_state.h"

namespace platform {
namespace {

bool g_libraryState = false;
unsigned long g_switches = 0;

}  // namespace

ModuleStateGuard::ModuleStateGuard() : previous_(g_libraryState) {
  g_libraryState = true;
  ++g_switches;
}

ModuleStateGuard::~ModuleStateGuard() { g_libraryState = previous_; }

bool LibraryModuleStateActive() { return g_libraryState; }

unsigned long ModuleStateSwitchCount() { return g_switches; }

}  // namespace platform
