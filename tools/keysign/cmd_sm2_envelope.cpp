// keysign sm2 envelope|open: envelopes made on keys and opened on the
// recipient's own key, in three forms: GM/T 0010 enveloped data (gm), the
// "&" text envelope (text) and GM/T 0010 signed-and-enveloped data
// (signed).
#include <cstdio>

#include "keysign.h"
#include "tools/keysign/cert_file.h"
#include "tools/keysign/cli.h"
#include "tools/keysign/pin_answer.h"

namespace cli {
namespace {

enum class Form { kGm, kText, kSigned };

bool FormOf(const Options& o, Form& form) {
  const std::string name = o.Get("--form").value_or("gm");
  if (name == "gm") {
    form = Form::kGm;
  } else if (name == "text") {
    form = Form::kText;
  } else if (name == "signed") {
    form = Form::kSigned;
  } else {
    return false;
  }
  return true;
}

// The text forms leave the last-error code as it was on success: a result
// still "unset" (it can never be one) tells the failure.
const CString& Unset() {
  static const CString unset("", 1);
  return unset;
}

int Envelope(const Command& self, const Options& o, Form form) {
  const auto to = o.Get("--to");
  if (!to) return UsageError(self, "envelope takes --to");
  const auto dn = o.Get("--dn");
  if (form == Form::kSigned && !dn) return UsageError(self, "the signed form takes the signer's --dn");
  const auto cert = CertificateFileBase64(*to);
  if (!cert) return UsageError(self, "no certificate in " + *to);
  const auto text = o.Get("--text"), in = o.Get("--in"), outFile = o.Get("--out");
  if (text.has_value() == in.has_value()) return UsageError(self, "give one of --text and --in");
  if (in.has_value() != outFile.has_value()) return UsageError(self, "--in goes with --out");
  const std::string plain = text ? FromTerminal(*text) : "";
  // The signing key asks for the PIN when it first refuses to sign.
  return WithPinAnswer(o, [&] {
    CString out = Unset();
    if (form == Form::kSigned) {
      CertRecord signer{};
      if (text) {
        GMSM2CreateSignedEnvelop(dn->c_str(), plain.c_str(), cert->c_str(), &signer, out);
      } else {
        GMSM2CreateSignedEnvelopEx(dn->c_str(), in->c_str(), cert->c_str(), outFile->c_str(), &signer, out);
      }
      if (GetErrorCode() != 0) return ReportLastError("enveloping");
    } else {
      if (SM2EncryptInit() != 0) return ReportLastError("opening the key session");
      if (form == Form::kGm && text) GMSM2EncryptEnvelop(plain.c_str(), cert->c_str(), out);
      if (form == Form::kGm && in) GMSM2EncryptEnvelopEx(in->c_str(), cert->c_str(), outFile->c_str(), out);
      if (form == Form::kText && text) SM2EncryptEnvelop(plain.c_str(), cert->c_str(), out);
      if (form == Form::kText && in) SM2EncryptEnvelopEx(in->c_str(), cert->c_str(), outFile->c_str(), out);
      const bool failed = text ? out == Unset() : GetErrorCode() != 0;
      SM2EncryptFinal();
      if (failed) return ReportLastError("enveloping");
    }
    if (text) std::printf("%s\n", out.GetString());
    return 0;
  });
}

// The session of the text form, on the encryption certificate of dn.
int OpenTextSession(const Command& self, const std::optional<std::string>& dn) {
  if (!dn) return UsageError(self, "the text form opens on the certificate of --dn");
  SetCertChooseType(1);
  CertRecord rec{};
  if (SetCertEx("EC", dn->c_str(), "", "", "", "", "", &rec) != 0) return ReportLastError("choosing the certificate");
  if (SM2DecryptInit(&rec) != 0) return ReportLastError("opening the key session");
  return 0;
}

int Open(const Command& self, const Options& o, Form form) {
  if (o.Get("--to")) return UsageError(self, "open takes no --to");
  const auto text = o.Get("--text"), in = o.Get("--in"), outFile = o.Get("--out");
  if (text.has_value() == in.has_value()) return UsageError(self, "give one of --text and --in");
  if (in.has_value() != outFile.has_value()) return UsageError(self, "--in goes with --out");
  if (form == Form::kText) {
    if (int rc = OpenTextSession(self, o.Get("--dn"))) return rc;
  }
  // The key asks for the PIN when it first refuses the session key.
  const int rc = WithPinAnswer(o, [&] {
    if (in) {
      int result = -1;
      if (form == Form::kGm) result = GMSM2DecryptEnvelopEx(in->c_str(), outFile->c_str());
      if (form == Form::kText) result = SM2DecryptEnvelopEx(in->c_str(), outFile->c_str());
      if (form == Form::kSigned) result = GMSM2VerifySignedEnvelopEx(in->c_str(), outFile->c_str());
      return result == 0 ? 0 : ReportLastError("opening the envelope");
    }
    // A content never holds a zero byte: left as it is, the export failed
    // (the signed form sets it only when the signature verifies).
    CString out = Unset();
    if (form == Form::kGm) GMSM2DecryptEnvelop(text->c_str(), out);
    if (form == Form::kText) SM2DecryptEnvelop(text->c_str(), out);
    if (form == Form::kSigned) GMSM2VerifySignedEnvelop(text->c_str(), out);
    if (out == Unset()) return ReportLastError("opening the envelope");
    std::printf("%s\n", ToTerminal(out.str()).c_str());
    return 0;
  });
  SM2DecryptFinal();
  return rc;
}

}  // namespace

int RunSm2Envelope(const Command& self, const Args& args) {
  Options o;
  std::string why;
  const Args rest(args.begin() + 1, args.end());
  if (!o.Parse(rest, {"--form", "--dn", "--to", "--pin-file", "--text", "--in", "--out"}, {}, why)) {
    return UsageError(self, why);
  }
  if (!o.positional.empty()) return UsageError(self, "unexpected argument '" + o.positional[0] + "'");
  Form form = Form::kGm;
  if (!FormOf(o, form)) return UsageError(self, "--form is gm, text or signed");
  return args[0] == "envelope" ? Envelope(self, o, form) : Open(self, o, form);
}

}  // namespace cli
