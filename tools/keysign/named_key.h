// The key that the QJ_ commands name: library file, device, application
// and container (in GBK), from --dll (default the software token's library), --dev,
// --app (default the token's application) and --con.
#pragma once

#include <string>

#include "tools/keysign/cli.h"

namespace cli {

inline const std::vector<std::string> kNamedKeyOptions = {"--dll", "--dev", "--app", "--con"};

struct NamedKey {
  std::string dll, device, application, container;
};

// False with why set when --dev (or, when needed, --con) is missing.
bool NamedKeyOf(const Options& o, bool needContainer, NamedKey& key, std::string& why);

}  // namespace cli
