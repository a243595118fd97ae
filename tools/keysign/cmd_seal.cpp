// keysign seal draw TEXT [--black] [--out DIR]: a round seal of TEXT as the
// PNG file DIR/TEXT.png (MakeSeal).
#include <cstdio>

#include "keysign.h"
#include "platform/os/codepage.h"
#include "platform/os/terminal_text.h"
#include "tools/keysign/cli.h"

namespace cli {
namespace {

int Draw(const Command& self, const Options& o) {
  if (o.positional.size() != 2) return UsageError(self, "draw takes one TEXT");
  const std::string& typed = o.positional[1];
  const auto text = platform::ConvertText(typed, platform::TerminalCodeset().c_str(), platform::kAnsiCodePage);
  if (!text) return UsageError(self, "TEXT holds characters that GBK does not");
  const std::string folder = o.Get("--out").value_or(".");
  switch (MakeSeal(text->c_str(), folder.c_str(), o.Has("--black") ? 1 : 0)) {
    case 0:
      std::printf("%s/%s.png\n", folder.c_str(), typed.c_str());
      return 0;
    case -1:
      return UsageError(self, "TEXT and DIR must not be empty");
    default:
      std::fprintf(stderr, "keysign seal: no file written for '%s' in %s\n", typed.c_str(), folder.c_str());
      return 1;
  }
}

}  // namespace

int RunSeal(const Args& args) {
  const Command& self = CommandNamed("seal");
  Options o;
  std::string why;
  if (!o.Parse(args, {"--out"}, {"--black"}, why)) return UsageError(self, why);
  const std::string action = o.positional.empty() ? "" : o.positional[0];
  if (action == "draw") return Draw(self, o);
  return UsageError(self, action.empty() ? "which action?" : "unknown action '" + action + "'");
}

}  // namespace cli
