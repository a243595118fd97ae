// The folder of per-user state: $KEYSIGN_HOME, by default ~/.keysign.
#pragma once

#include <string>

namespace platform {

std::string KeysignHome();

}  // namespace platform
