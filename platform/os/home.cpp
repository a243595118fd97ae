/*
 * Works out the per-user state folder afresh on each call, falling back from the environment to
 * the password database and then to the current folder.
 */
#include "platform/os/home.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace platform {

std::string KeysignHome() {
  const char* configured = std::getenv("KEYSIGN_HOME");
  if (configured && *configured) return configured;
  const char* home = std::getenv("HOME");
  if (!home || !*home) {
    const passwd* entry = getpwuid(getuid());
    home = entry && entry->pw_dir ? entry->pw_dir : ".";
  }
  return std::string(home) + "/.keysign";
}

}  // namespace platform
