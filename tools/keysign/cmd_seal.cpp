// keysign seal draw TEXT [--black] [--out DIR]: a round seal of TEXT as the
// PNG file DIR/TEXT.png (MakeSeal).  keysign seal write --dev DEVICE
// [--app APP] --bmp FILE: a 24-bit BMP as the seal file of a key
// (QJ_WritePic).
#include <cstdio>

#include "frame/export_args.h"
#include "keysign.h"
#include "platform/drawing/bmp_format.h"
#include "platform/os/codepage.h"
#include "platform/os/terminal_text.h"
#include "tools/keysign/cli.h"
#include "tools/keysign/named_key.h"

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

int Write(const Command& self, const Options& o) {
  if (o.positional.size() != 1) return UsageError(self, "write takes no TEXT");
  NamedKey key;
  std::string why;
  if (!NamedKeyOf(o, false, key, why)) return UsageError(self, why);
  const auto path = o.Get("--bmp");
  if (!path) return UsageError(self, "missing --bmp FILE");
  const auto bmp = ReadWholeFile(*path);
  if (!bmp) {
    std::fprintf(stderr, "keysign seal: cannot read %s\n", path->c_str());
    return 1;
  }
  const auto layout = platform::drawing::ReadBmp(*bmp);
  if (!layout) {
    std::fprintf(stderr, "keysign seal: %s is no BMP file\n", path->c_str());
    return 1;
  }
  const std::string picB64 = frame::ToBase64(*bmp);
  const int rc = QJ_WritePic(key.dll.c_str(), key.device.c_str(), key.application.c_str(), key.container.c_str(),
                             picB64.c_str(), layout->width, layout->height);
  static const char* const kWhy[] = {"",
                                     "no such key or application",
                                     "an empty picture",
                                     "not an uncompressed bottom-up 24-bit BMP",
                                     "no seal file created (an old one stays)",
                                     "not written (an old one stays)"};
  if (rc != 0) {
    std::fprintf(stderr, "keysign seal: QJ_WritePic failed: %d (%s)\n", rc, rc >= -5 && rc < 0 ? kWhy[-rc] : "?");
    return 1;
  }
  std::printf("%s/%s: seal file _QOVA_SEALNAME_ holds the %d x %d picture of %s (no PIN asked)\n",
              key.device.c_str(), key.application.c_str(), layout->width, layout->height, path->c_str());
  return 0;
}

}  // namespace

int RunSeal(const Args& args) {
  const Command& self = CommandNamed("seal");
  Options o;
  std::string why;
  if (!o.Parse(args, {"--out", "--dll", "--dev", "--app", "--bmp"}, {"--black"}, why)) {
    return UsageError(self, why);
  }
  const std::string action = o.positional.empty() ? "" : o.positional[0];
  if (action == "draw") return Draw(self, o);
  if (action == "write") return Write(self, o);
  return UsageError(self, action.empty() ? "which action?" : "unknown action '" + action + "'");
}

}  // namespace cli
