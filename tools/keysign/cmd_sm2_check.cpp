// keysign sm2 verify and keysign sm2 p7 sign|verify: SM2 signatures checked
// on a key or in software, and GM/T 0010 signed-data messages.
#include <cstdio>

#include "tools/keysign/cert_file.h"
#include "tools/keysign/cli.h"
#include "tools/keysign/sm2_signing.h"

namespace cli {

// Both functions are defined in other source files and must stay outside an unnamed namespace
// there, or these declarations will not link.
int SignCommand(const Command& self, const Options& o, bool message);
int RunSm2Envelope(const Command& self, const Args& args);

namespace {

// Exactly one of two options.
bool OneOf(const Options& o, const char* a, const char* b) { return o.Get(a).has_value() != o.Get(b).has_value(); }

// Two choices pick one of four exports: --der selects the GMSM2 pair, which checks in software,
// instead of the pair that checks on the key, and --in selects the Ex form, which takes file paths
// instead of contents.
int Verify(const Command& self, const Args& args) {
  Options o;
  std::string why;
  if (!o.Parse(args, {"--cert", "--text", "--in", "--sig", "--sig-file"}, {"--der"}, why)) {
    return UsageError(self, why);
  }
  if (!o.positional.empty()) return UsageError(self, "unexpected argument '" + o.positional[0] + "'");
  if (!o.Get("--cert")) return UsageError(self, "verify takes --cert");
  if (!OneOf(o, "--text", "--in")) return UsageError(self, "give one of --text and --in");
  if (!OneOf(o, "--sig", "--sig-file")) return UsageError(self, "give one of --sig and --sig-file");
  const auto cert = CertificateFileBase64(*o.Get("--cert"));
  if (!cert) return UsageError(self, "no certificate in " + *o.Get("--cert"));
  const bool der = o.Has("--der");
  const std::string sig = o.Get("--sig").value_or("");
  const std::string sigFile = o.Get("--sig-file").value_or("");
  int rc;
  if (auto in = o.Get("--in")) {
    // The Ex exports take the signature both as text and as a path, and the unused one is an empty
    // string: --sig-file s.txt passes "" and "s.txt".
    rc = (der ? GMSM2VerifySignEx : SM2VerifySignEx)(sig.c_str(), sigFile.c_str(), in->c_str(), cert->c_str());
  } else {
    std::string text = sig;
    // The text exports have no parameter for a signature path, so the file is read here and its
    // contents take the place of --sig.
    if (text.empty() && !ReadInput(sigFile, text)) return UsageError(self, "cannot read " + sigFile);
    const std::string data = FromTerminal(*o.Get("--text"));
    rc = (der ? GMSM2VerifySign : SM2VerifySign)(text.c_str(), data.c_str(), cert->c_str());
  }
  if (rc != 0) return ReportLastError(der ? "verifying in software" : "verifying on the key");
  std::printf("signature valid\n");
  return 0;
}

// An attached message brings its own data and is checked alone; a detached one needs the data from
// --text or --in beside it. Both take the message as text or from a file.
int VerifyMessageCommand(const Command& self, const Options& o) {
  if (!OneOf(o, "--msg", "--msg-file")) return UsageError(self, "give one of --msg and --msg-file");
  const std::string msg = o.Get("--msg").value_or("");
  const std::string msgFile = o.Get("--msg-file").value_or("");
  CertRecord signer{};
  if (!o.Has("--detached")) {
    // Data given beside an attached message would play no part in the check, so it is refused
    // rather than silently left out.
    if (o.Get("--text") || o.Get("--in")) return UsageError(self, "an attached message carries its data");
    return ReportMessageCheck(msg.empty() ? SM2VerifyAttachSignEx(msgFile.c_str(), &signer)
                                          : SM2VerifyAttachSign(msg.c_str(), &signer),
                              signer);
  }
  if (!OneOf(o, "--text", "--in")) return UsageError(self, "give one of --text and --in");
  if (auto in = o.Get("--in")) {
    // Like the other Ex exports this one gets both message arguments, one of them empty, and reads
    // the files itself.
    return ReportMessageCheck(SM2VerifyDetachSignEx(msg.c_str(), msgFile.c_str(), in->c_str(), &signer), signer);
  }
  std::string text = msg;
  // With --text the data is no file, so the path form does not fit and the message has to be
  // loaded first.
  if (text.empty() && !ReadInput(msgFile, text)) return UsageError(self, "cannot read " + msgFile);
  return VerifyMessage(text, true, FromTerminal(*o.Get("--text")));
}

int P7(const Command& self, const Args& args) {
  if (args.empty()) return UsageError(self, "p7 sign or p7 verify?");
  Options o;
  std::string why;
  const Args rest(args.begin() + 1, args.end());
  // One list serves both actions, so options that belong only to the other action parse here and
  // are refused in the branches below.
  if (!o.Parse(rest, {"--dn", "--pin-file", "--text", "--in", "--out", "--msg", "--msg-file"}, {"--detached"}, why)) {
    return UsageError(self, why);
  }
  if (!o.positional.empty()) return UsageError(self, "unexpected argument '" + o.positional[0] + "'");
  if (args[0] == "sign") {
    if (o.Get("--msg") || o.Get("--msg-file")) return UsageError(self, "p7 sign makes the message");
    // The last argument asks SignCommand for a signed-data message instead of a bare signature.
    return SignCommand(self, o, true);
  }
  if (args[0] == "verify") {
    if (o.Get("--dn") || o.Get("--pin-file") || o.Get("--out")) return UsageError(self, "p7 verify needs no key");
    return VerifyMessageCommand(self, o);
  }
  return UsageError(self, "p7 sign or p7 verify?");
}

}  // namespace

// The sub-commands beside sign and hash; -1 when args name none of them.
int RunSm2Check(const Command& self, const Args& args) {
  // The arguments must not be empty, since the first one is skipped and then read; RunSm2 makes
  // sure of that before it calls.
  const Args rest(args.begin() + 1, args.end());
  if (args[0] == "verify") return Verify(self, rest);
  if (args[0] == "p7") return P7(self, rest);
  // This one gets the full arguments, not rest, because RunSm2Envelope looks at the first word
  // again to tell envelope from open.
  if (args[0] == "envelope" || args[0] == "open") return RunSm2Envelope(self, args);
  return -1;
}

}  // namespace cli
