// keysign qj verify-pin|change-pin|hash|sign: the services of a key named
// by library, device, application and container (QJ_VerifyPin,
// QJ_ChangePin, QJ_Hash, QJ_Signbyhash), each a session of its own.
#include <cstdio>

#include "frame/export_args.h"
#include "keysign.h"
#include "tools/keysign/cli.h"
#include "tools/keysign/named_key.h"
#include "tools/keysign/sm2_signing.h"

namespace cli {
namespace {

// The PIN of a file option, or a line of standard input (without echo at a
// terminal).  False when the file gives none.
bool PinOf(const Options& o, const char* fileOption, const char* prompt, SecretText& pin) {
  if (auto file = o.Get(fileOption)) return ReadPinFile(*file, pin);
  PinFrom(o, "", prompt, pin);  // no option of that name: a line of input
  return true;
}

// 0 accepted; tries left; -1 no answer.
int ReportPin(const char* what, int rc) {
  if (rc == 0) {
    std::printf("%s: accepted\n", what);
    return 0;
  }
  if (rc > 0) {
    std::printf("%s: refused, %d tries left\n", what, rc);
  } else {
    std::printf("%s: refused (locked PIN, or no such key, application or container)\n", what);
  }
  return 1;
}

int VerifyPin(const NamedKey& k, const Options& o) {
  SecretText pin;
  if (!PinOf(o, "--pin-file", "user PIN", pin)) return 1;
  return ReportPin("PIN", QJ_VerifyPin(k.dll.c_str(), k.device.c_str(), k.application.c_str(), k.container.c_str(),
                                       pin.c_str()));
}

int ChangePin(const NamedKey& k, const Options& o) {
  SecretText oldPin, newPin;
  if (!PinOf(o, "--pin-file", "user PIN", oldPin) || !PinOf(o, "--new-pin-file", "new user PIN", newPin)) return 1;
  return ReportPin("PIN change", QJ_ChangePin(k.dll.c_str(), k.device.c_str(), k.application.c_str(),
                                              k.container.c_str(), oldPin.c_str(), newPin.c_str()));
}

int Hash(const Command& self, const NamedKey& k, const Options& o) {
  std::string data;
  if (auto text = o.Get("--text")) {
    data = FromTerminal(*text);
  } else if (auto file = o.Get("--in")) {
    if (!ReadInput(*file, data)) {
      std::fprintf(stderr, "keysign qj: cannot read %s\n", file->c_str());
      return 1;
    }
  } else {
    return UsageError(self, "hash needs --text T or --in FILE");
  }
  const std::string dataB64 = frame::ToBase64(frame::BytesOf(data));
  char out[45];
  const int rc = QJ_Hash(k.dll.c_str(), k.device.c_str(), k.application.c_str(), k.container.c_str(),
                         dataB64.c_str(), out);
  if (rc != 0) {
    std::fprintf(stderr, "keysign qj: QJ_Hash failed: %d\n", rc);
    return 1;
  }
  std::printf("%s\n", out);
  return 0;
}

int Sign(const Command& self, const NamedKey& k, const Options& o) {
  const auto digest = o.Get("--hash");
  if (!digest) return UsageError(self, "sign needs --hash B64");
  SecretText pin;
  if (!PinOf(o, "--pin-file", "user PIN", pin)) return 1;
  char out[173];
  const int rc = QJ_Signbyhash(k.dll.c_str(), k.device.c_str(), k.application.c_str(), k.container.c_str(),
                               pin.c_str(), digest->c_str(), out);
  static const char* const kWhy[] = {"", "no key, or no digest", "PIN refused", "not signed"};
  if (rc != 0) {
    std::fprintf(stderr, "keysign qj: QJ_Signbyhash failed: %d (%s)\n", rc, rc >= -3 && rc < 0 ? kWhy[-rc] : "?");
    return 1;
  }
  std::printf("%s\n", out);
  return 0;
}

}  // namespace

int RunQj(const Args& args) {
  const Command& self = CommandNamed("qj");
  Options o;
  std::vector<std::string> valued = kNamedKeyOptions;
  valued.insert(valued.end(), {"--pin-file", "--new-pin-file", "--text", "--in", "--hash"});
  std::string why;
  if (!o.Parse(args, valued, {}, why)) return UsageError(self, why);
  const std::string action = o.positional.empty() ? "" : o.positional[0];
  if (o.positional.size() > 1) return UsageError(self, "unexpected argument '" + o.positional[1] + "'");
  NamedKey key;
  if (action == "verify-pin" || action == "change-pin" || action == "hash" || action == "sign") {
    if (!NamedKeyOf(o, true, key, why)) return UsageError(self, why);
  }
  if (action == "verify-pin") return VerifyPin(key, o);
  if (action == "change-pin") return ChangePin(key, o);
  if (action == "hash") return Hash(self, key, o);
  if (action == "sign") return Sign(self, key, o);
  return UsageError(self, action.empty() ? "which action?" : "unknown action '" + action + "'");
}

}  // namespace cli
