// keysign sm2 sign|hash: SM2 signatures and SM3 digests on a key, through
// the session exports (verify and p7 in cmd_sm2_check.cpp).
#include <cstdio>
#include <vector>

#include "tools/keysign/cli.h"
#include "tools/keysign/sm2_signing.h"
#include "tools/keysign/token_client.h"

namespace cli {
namespace {

// The digest is made by the library for the certificate that dn names, so even hashing needs a key
// and not just the data.
int Hash(const Command& self, const Options& o) {
  const std::string dn = FromTerminal(o.Get("--dn").value_or(""));
  if (dn.empty()) return UsageError(self, "hash takes --dn");
  // Equal answers mean that both options or neither were given. An option with an empty value
  // still counts as given, so --text "" hashes empty data.
  if (o.Get("--text").has_value() == o.Get("--in").has_value()) return UsageError(self, "give one of --text and --in");
  std::string data = FromTerminal(o.Get("--text").value_or(""));
  if (auto in = o.Get("--in"); in && !ReadInput(*in, data)) return UsageError(self, "cannot read " + *in);
  // The printing below takes its bound from length and does not rely on a zero byte after the
  // digest text, for which a full buffer would have no room.
  std::vector<char> text(64, '\0');
  int length = 0;
  if (GetHashBYTE(dn.c_str(), reinterpret_cast<const BYTE*>(data.data()), static_cast<int>(data.size()), text.data(),
                  &length) != 0) {
    return ReportLastError("digest on the key");
  }
  std::printf("%.*s\n", length, text.data());
  return 0;
}

}  // namespace

// sm2 sign, and (message) sm2 p7 sign.
int SignCommand(const Command& self, const Options& o, bool message) {
  // Both callers parse their own option lists before coming here: sm2 sign knows --der but not
  // --detached, p7 sign the reverse. The flag that a caller does not know simply reads as false.
  SignRequest r;
  r.dn = FromTerminal(o.Get("--dn").value_or(""));
  if (r.dn.empty()) return UsageError(self, "sign takes --dn");
  if (o.Get("--text").has_value() == o.Get("--in").has_value()) return UsageError(self, "give one of --text and --in");
  // Without --pin-file, r.pin stays unset, which SignOnKey can tell from a PIN that is present but
  // empty.
  if (auto pinFile = o.Get("--pin-file")) {
    if (!ReadPinFile(*pinFile, r.pin.emplace())) return 1;
  }
  r.text = FromTerminal(o.Get("--text").value_or(""));
  r.file = o.Get("--in").value_or("");
  r.der = o.Has("--der");
  r.message = message;
  r.detached = o.Has("--detached");
  r.outFile = o.Get("--out").value_or("");
  std::string signature;
  if (SignOnKey(r, signature) != 0) return 1;
  // Three outcomes: without --out the result is printed, with --text and --out it is saved here,
  // and with --in and --out nothing is left to do.
  if (r.outFile.empty()) {
    std::printf("%s\n", signature.c_str());
  } else if (r.file.empty() && !WriteWholeFile(r.outFile, Bytes(signature.begin(), signature.end()))) {
    // The file forms wrote OUT themselves.
    std::fprintf(stderr, "keysign sm2: cannot write %s\n", r.outFile.c_str());
    return 1;
  }
  return 0;
}

// Defined in cmd_sm2_check.cpp, which declares SignCommand in the same way. No header ties the
// pairs together, so a changed signature has to be changed in both files.
int RunSm2Check(const Command& self, const Args& args);

int RunSm2(const Args& args) {
  const Command& self = CommandNamed("sm2");
  if (args.empty()) return UsageError(self, "sign, hash, verify, p7, envelope or open?");
  // The other sub-commands get the first look, since they have option lists of their own. Exit
  // codes are 0 or more, so -1 can only mean that the word was not theirs.
  if (int rc = RunSm2Check(self, args); rc >= 0) return rc;
  Options o;
  std::string why;
  const Args rest(args.begin() + 1, args.end());
  if (!o.Parse(rest, {"--dn", "--pin-file", "--text", "--in", "--out"}, {"--der"}, why)) return UsageError(self, why);
  if (!o.positional.empty()) return UsageError(self, "unexpected argument '" + o.positional[0] + "'");
  if (args[0] == "sign") return SignCommand(self, o, false);
  if (args[0] == "hash") {
    // The option list above is shared with sign, so what only sign can use has to be turned away
    // here.
    if (o.Has("--der") || o.Get("--out") || o.Get("--pin-file")) return UsageError(self, "hash takes --dn and --text or --in");
    return Hash(self, o);
  }
  return UsageError(self, "sign, hash, verify, p7, envelope or open?");
}

}  // namespace cli
