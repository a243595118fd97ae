#include "tools/keysign/named_key.h"

#include "tools/keysign/token_client.h"

namespace cli {

bool NamedKeyOf(const Options& o, bool needContainer, NamedKey& key, std::string& why) {
  key.dll = o.Get("--dll").value_or(kTokenLibrary);
  key.application = o.Get("--app").value_or(kDefaultApplication);
  key.container = o.Get("--con").value_or("");
  if (auto device = o.Get("--dev")) {
    key.device = *device;
  } else {
    why = "missing --dev DEVICE";
    return false;
  }
  if (needContainer && key.container.empty()) {
    why = "missing --con CONTAINER";
    return false;
  }
  return true;
}

}  // namespace cli
