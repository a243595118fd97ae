// keysign json FILE: parses the file and writes the value as the library
// writes it, or the syntax error with its position.
#include <cstdio>
#include <string>

#include "codecs/json.h"
#include "tools/keysign/cli.h"

namespace cli {

int RunJson(const Args& args) {
  const Command& self = CommandNamed("json");
  if (args.size() != 1) return UsageError(self, args.empty() ? "missing FILE" : "too many arguments");
  std::string text;
  if (!ReadInput(args[0], text)) {
    std::fprintf(stderr, "keysign json: cannot read '%s'\n", args[0].c_str());
    return 1;
  }
  try {
    const std::string out = Json::Parse(text.c_str()).Serialize();
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fputc('\n', stdout);
  } catch (const Json::UnexpectedTokenException& e) {
    std::fprintf(stderr, "keysign json: %s\n", e.what());
    return 1;
  }
  return 0;
}

}  // namespace cli
