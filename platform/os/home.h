// The folder of per-user state.
#pragma once

#include <string>

namespace platform {

// $KEYSIGN_HOME, or ~/.keysign when it is unset or empty.
std::string KeysignHome();

}  // namespace platform
