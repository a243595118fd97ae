#include "tools/keysign/named_key.h"

#include "tools/keysign/token_client.h"

namespace cli {

bool NamedKeyOf(const Options& o, bool needContainer, NamedKey& key, std::string& why) {
  // The exports take GBK names.
  key.dll = FromTerminal(o.Get("--dll").value_or(kTokenLibrary));
  key.application = FromTerminal(o.Get("--app").value_or(kDefaultApplication));
  key.container = FromTerminal(o.Get("--con").value_or(""));
  if (auto device = o.Get("--dev")) {
    key.device = FromTerminal(*device);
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
