// keysign seal draw TEXT [--black] [--out DIR]: a round seal of TEXT as the
// PNG file DIR/TEXT.png (MakeSeal).  keysign seal write --dev DEVICE
// [--app APP] --bmp FILE: a 24-bit BMP as the seal file of a key
// (QJ_WritePic).  keysign seal show and keysign seal export-bmp: the
// seal picture of a key or a stored container file (LoadSealFromKey*,
// GetBmpFromSealData, GetSealBmpFromDev*).
#include <cstdio>

#include "frame/export_args.h"
#include "keysign.h"
#include "platform/drawing/bmp_format.h"
#include "platform/os/codepage.h"
#include "platform/os/terminal_text.h"
#include "platform/win32/module.h"
#include "seals/seal_bmp_file.h"
#include "seals/seal_key.h"
#include "tools/keysign/cli.h"
#include "tools/keysign/named_key.h"
#include "tools/keysign/seal_source.h"

namespace cli {
namespace {

// TEXT travels in two encodings: MakeSeal gets the code page form, while messages print the text
// as typed so that the terminal shows it in its own codeset.
int Draw(const Command& self, const Options& o) {
  // The action word is positional[0], so "seal draw ABC" has two positionals and a bare "seal
  // draw" has one.
  if (o.positional.size() != 2) return UsageError(self, "draw takes one TEXT");
  const std::string& typed = o.positional[1];
  const auto text = platform::ConvertText(typed, platform::TerminalCodeset().c_str(), platform::kAnsiCodePage);
  if (!text) return UsageError(self, "TEXT holds characters that GBK does not");
  const std::string folder = o.Get("--out").value_or(".");
  // MakeSeal tells an empty TEXT or DIR (-1) apart from its other failures; only the former is a
  // usage error, the rest end with exit code 1.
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

// The BMP is parsed here only for its width and height; QJ_WritePic then gets the whole file,
// headers included, as base64 text. Taking the sizes from the file's own header keeps them in step
// with the picture that goes with them.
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
  // Passing this test does not mean that the key export takes the picture: a file that ReadBmp can
  // lay out may still be refused by QJ_WritePic with -3 for its format.
  const auto layout = platform::drawing::ReadBmp(*bmp);
  if (!layout) {
    std::fprintf(stderr, "keysign seal: %s is no BMP file\n", path->c_str());
    return 1;
  }
  const std::string picB64 = frame::ToBase64(*bmp);
  const int rc = QJ_WritePic(key.dll.c_str(), key.device.c_str(), key.application.c_str(), key.container.c_str(),
                             picB64.c_str(), layout->width, layout->height);
  // Indexed by the negated return code, so -3 picks the text about the 24-bit BMP. The empty first
  // entry only fills index 0, which is success and never looked up.
  static const char* const kWhy[] = {"",
                                     "no such key or application",
                                     "an empty picture",
                                     "not an uncompressed bottom-up 24-bit BMP",
                                     "no seal file created (an old one stays)",
                                     "not written (an old one stays)"};
  if (rc != 0) {
    // The range test guards the array: -5 reads the last entry, while -6 or a positive code prints
    // "?" instead of indexing outside kWhy.
    std::fprintf(stderr, "keysign seal: QJ_WritePic failed: %d (%s)\n", rc, rc >= -5 && rc < 0 ? kWhy[-rc] : "?");
    return 1;
  }
  // The key's names are held in the library's code page and need ToTerminal; the path is still the
  // text as typed and is printed unchanged.
  std::printf("%s/%s: seal file _QOVA_SEALNAME_ holds the %d x %d picture of %s (no PIN asked)\n",
              ToTerminal(key.device).c_str(), ToTerminal(key.application).c_str(), layout->width, layout->height, path->c_str());
  return 0;
}

// The containers open and store only under a usable seal key setting; the
// exports cannot say why, so the tool does.
bool SealKeyUsable() {
  std::string problem;
  if (SealKeyFromSetting(&problem)) return true;
  std::fprintf(stderr, "keysign seal: %s\n", problem.c_str());
  return false;
}

// Takes the result that SealBmpFile sets. Show also calls it with 0, when the conversion reported
// success but its bitmap does not parse, and then the default text applies.
const char* BitmapFailure(int result) {
  switch (result) {
    case -1:
      return "not a seal container";
    case -2:
      return "the container holds no picture";
    default:
      return "no bitmap for the picture's bit count, or the picture is cut short";
  }
}

// The stored container of the options' source; 0, or the exit code after
// the message.
int ReadSeal(const Command& self, const Options& o, Bytes& seal, std::string& from) {
  std::string why;
  int code = 0;
  // On failure code tells who is to blame: 2 means the options do not name a source properly and
  // leads to the usage message, and other values mean that the source could not be read.
  if (ReadSealSource(o, seal, from, why, code)) return 0;
  if (code == 2) return UsageError(self, why);
  std::fprintf(stderr, "keysign seal: %s\n", why.c_str());
  return 1;
}

int Show(const Command& self, const Options& o) {
  if (o.positional.size() != 1) return UsageError(self, "show takes no TEXT");
  Bytes seal;
  std::string from;
  // A nonzero code has already been reported by ReadSeal, so it is returned as the exit code
  // without a second message.
  if (const int code = ReadSeal(self, o, seal, from); code != 0) return code;
  std::printf("seal: %zu bytes from %s\n", seal.size(), from.c_str());
  int result = 0;
  // The bitmap is built in memory only, and its header is read back for the report. The size
  // printed below is therefore that of the complete BMP file, not of the stored container.
  const Bytes bmp = SealBmpFile(seal, result);
  const auto layout = platform::drawing::ReadBmp(bmp);
  // Both tests are needed, because layout is dereferenced below and a result of 0 alone does not
  // prove that the bitmap parses.
  if (result != 0 || !layout) {
    std::printf("picture: none (%s)\n", BitmapFailure(result));
    return 1;
  }
  std::printf("picture: %d x %d, %u bits a pixel, a BMP file of %zu bytes\n", layout->width, layout->height,
              static_cast<unsigned>(layout->bitCount), bmp.size());
  return 0;
}

// --out FILE: the BMP written there; otherwise (with --dev) the library's
// own file in the folder beside this program, named by --name or the device.
int ExportBmp(const Command& self, const Options& o) {
  if (o.positional.size() != 1) return UsageError(self, "export-bmp takes no TEXT");
  const auto out = o.Get("--out"), name = o.Get("--name"), dev = o.Get("--dev");
  if (!out) {
    // The library exports used in this branch take a device name and read the seal themselves. A
    // certificate, file or present-key source could not be passed on to them, so it is refused
    // rather than ignored.
    if (!dev || o.Get("--cert") || o.Get("--in") || o.Has("--present")) {
      return UsageError(self, "without --out, export-bmp takes --dev DEVICE alone");
    }
    // The library takes names in its own code page. Without --name the device name also serves as
    // the file name in the message below.
    const std::string device = FromTerminal(*dev), base = FromTerminal(name.value_or(*dev));
    const int rc = name ? GetSealBmpFromDevAndBMPFileName(device.c_str(), 0, base.c_str())
                        : GetSealBmpFromDev(device.c_str(), 0);
    if (rc != 0) {
      static const char* const kWhy[] = {"", "no seal read", "no bitmap made of it", "no file written there"};
      std::fprintf(stderr, "keysign seal: %s failed: %d (%s)\n",
                   name ? "GetSealBmpFromDevAndBMPFileName" : "GetSealBmpFromDev", rc,
                   rc >= -3 && rc < 0 ? kWhy[-rc] : "?");
      return 1;
    }
    // The exports return only a code, so the path is put together again here: a program at
    // /opt/ks/keysign gives /opt/ks, then the seal folder and the name with .bmp.
    const std::string exe = platform::HostExecutablePath().value_or("");
    std::printf("%s/%s/%s.bmp\n", exe.substr(0, exe.rfind('/')).c_str(), kSealBmpFolder,
                name.value_or(*dev).c_str());
    return 0;
  }
  if (name) return UsageError(self, "--name goes without --out");
  // Checked before anything is read or written, because writing the bitmap to the same file would
  // destroy the stored container it came from.
  if (const auto in = o.Get("--in"); in && SameFile(*in, *out)) return UsageError(self, "--out names the --in file");
  Bytes seal;
  std::string from;
  if (const int code = ReadSeal(self, o, seal, from); code != 0) return code;
  int result = 0;
  const Bytes bmp = SealBmpFile(seal, result);
  if (result != 0) {
    std::fprintf(stderr, "keysign seal: GetBmpFromSealData failed: %d (%s)\n", result, BitmapFailure(result));
    return 1;
  }
  if (!WriteWholeFile(*out, bmp)) {
    std::fprintf(stderr, "keysign seal: cannot write %s\n", out->c_str());
    return 1;
  }
  std::printf("%s\n", out->c_str());
  return 0;
}

}  // namespace

int RunSeal(const Args& args) {
  const Command& self = CommandNamed("seal");
  Options o;
  std::string why;
  if (!o.Parse(args, {"--out", "--dll", "--dev", "--app", "--bmp", "--cert", "--in", "--name"}, {"--black", "--present"},
               why)) {
    return UsageError(self, why);
  }
  const std::string action = o.positional.empty() ? "" : o.positional[0];
  if (action == "draw") return Draw(self, o);
  // Drawing needs no seal key and has already returned. An unknown action skips the key check as
  // well, so it gets the usage message and not a complaint about the setting.
  const bool container = action == "write" || action == "show" || action == "export-bmp";
  if (container && !SealKeyUsable()) return 1;
  if (action == "write") return Write(self, o);
  if (action == "show") return Show(self, o);
  if (action == "export-bmp") return ExportBmp(self, o);
  return UsageError(self, action.empty() ? "which action?" : "unknown action '" + action + "'");
}

}  // namespace cli
