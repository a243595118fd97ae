// keysign sm2 envelope|open: GM/T 0010 envelopes made on the first key
// found and opened on the recipient's own key.
#include <cstdio>

#include "keysign.h"
#include "tools/keysign/cert_file.h"
#include "tools/keysign/cli.h"
#include "tools/keysign/pin_answer.h"

namespace cli {
namespace {

int Envelope(const Command& self, const Options& o) {
  if (o.Get("--pin-file")) return UsageError(self, "envelope needs no PIN");
  const auto to = o.Get("--to");
  if (!to) return UsageError(self, "envelope takes --to");
  const auto cert = CertificateFileBase64(*to);
  if (!cert) return UsageError(self, "no certificate in " + *to);
  const auto text = o.Get("--text"), in = o.Get("--in"), outFile = o.Get("--out");
  if (text.has_value() == in.has_value()) return UsageError(self, "give one of --text and --in");
  if (in.has_value() != outFile.has_value()) return UsageError(self, "--in goes with --out");
  if (SM2EncryptInit() != 0) return ReportLastError("opening the key session");
  CString out;
  if (text) {
    GMSM2EncryptEnvelop(FromTerminal(*text).c_str(), cert->c_str(), out);
  } else {
    GMSM2EncryptEnvelopEx(in->c_str(), cert->c_str(), outFile->c_str(), out);
  }
  const int code = GetErrorCode();
  SM2EncryptFinal();
  if (code != 0) return ReportLastError("enveloping");
  if (text) std::printf("%s\n", out.GetString());
  return 0;
}

int Open(const Command& self, const Options& o) {
  if (o.Get("--to")) return UsageError(self, "open takes no --to");
  const auto text = o.Get("--text"), in = o.Get("--in"), outFile = o.Get("--out");
  if (text.has_value() == in.has_value()) return UsageError(self, "give one of --text and --in");
  if (in.has_value() != outFile.has_value()) return UsageError(self, "--in goes with --out");
  // The key asks for the PIN when it first refuses the session key.
  return WithPinAnswer(o, [&] {
    if (in) {
      const int rc = GMSM2DecryptEnvelopEx(in->c_str(), outFile->c_str());
      SM2DecryptFinal();
      return rc == 0 ? 0 : ReportLastError("opening the envelope");
    }
    // A content never holds a zero byte: left as it is, the export failed.
    const CString unset("", 1);
    CString out = unset;
    GMSM2DecryptEnvelop(text->c_str(), out);
    SM2DecryptFinal();
    if (out == unset) return ReportLastError("opening the envelope");
    std::printf("%s\n", ToTerminal(out.str()).c_str());
    return 0;
  });
}

}  // namespace

int RunSm2Envelope(const Command& self, const Args& args) {
  Options o;
  std::string why;
  const Args rest(args.begin() + 1, args.end());
  if (!o.Parse(rest, {"--to", "--pin-file", "--text", "--in", "--out"}, {}, why)) return UsageError(self, why);
  if (!o.positional.empty()) return UsageError(self, "unexpected argument '" + o.positional[0] + "'");
  return args[0] == "envelope" ? Envelope(self, o) : Open(self, o);
}

}  // namespace cli
