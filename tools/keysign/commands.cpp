// The table of the tool's commands.
#include <cstdlib>

#include "tools/keysign/cli.h"

namespace cli {

int RunRandom(const Args& args);
int RunError(const Args& args);
int RunHs(const Args& args);
int RunDevices(const Args& args);
int RunToken(const Args& args);
int RunDemoSetup(const Args& args);
int RunDigest(const Args& args);
int RunJson(const Args& args);
int RunStore(const Args& args);

const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"random", "random N [--base64]", "N random bytes as hexadecimal (or Base64) text", RunRandom},
      {"error", "error [CODE]", "the message of an error code", RunError},
      {"digest", "digest --md5|--sm3|--sha256 FILE", "the digest of a file (- for stdin) in hexadecimal",
       RunDigest},
      {"json", "json FILE", "parses a JSON file (- for stdin) and writes it as the library does", RunJson},
      {"devices",
       "devices add --csp NAME --dll FILE [--devname-type T] [--devname N] [--decrypt-fn NAME]\n"
       "devices list",
       "adds a row to the device table ($KEYSIGN_HOME/devices.json) or lists it", RunDevices},
      {"demo-setup", "demo-setup [--user-pin PIN] [--admin-pin PIN] [--force]",
       "a demo CA and a provisioned software token", RunDemoSetup},
      {"token", "token init|gen|import-cert|list|write-file|read-file ...",
       "the software SKF token (keysign token --help)", RunToken},
      {"hs",
       "hs init [--reader R] --pin PIN [--state N] [--retries N] [--dsn TEXT] [--serial HEX16]\n"
       "hs import [--reader R] [--container C --pin PIN [--flags N] [--key PEM]\n"
       "    [--sign-cert FILE] [--enc-cert FILE]] [--file40 FILE]",
       "provisions a stand-in HaiTai key", RunHs},
      {"store",
       "store import FILE.p12|FILE.pfx [--provider NAME] [--container NAME] [--password-file FILE]\n"
       "    [--physical NAME]\n"
       "store list\n"
       "store remove N",
       "the user's certificate store: import with the private key, list numbered, remove (keys stay)",
       RunStore},
  };
  return commands;
}

const Command& CommandNamed(const char* name) {
  for (const auto& command : Commands()) {
    if (std::string(command.name) == name) return command;
  }
  std::abort();
}

}  // namespace cli
