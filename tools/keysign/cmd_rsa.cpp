// keysign rsa sign|verify|envelope|open|check: the RSA signature and
// envelope exports over the user's store.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "keysign.h"
#include "tools/keysign/cert_file.h"
#include "tools/keysign/cli.h"

namespace cli {
namespace {

// A certificate file (PEM or DER) as Base64 of its DER; "" when it holds none.
std::string CertBase64(const std::string& path) { return CertificateFileBase64(path).value_or(""); }

const std::vector<std::string> kValued = {"--text", "--in",  "--out",  "--dn",   "--sn",    "--signer",
                                          "--sig",  "--sig-file", "--cert", "--to", "--hash", "--cipher"};
const std::vector<std::string> kFlags = {"--attached", "--raw", "--signed"};

// The options of an action, the algorithm settings applied.
struct Request {
  Options o;
  std::string text, in, out, selector, cert;
  bool haveText = false;

  std::string Get(const char* name) const { return o.Get(name).value_or(""); }
};

// Parses args; needData: exactly one of --text and --in.  0, or the exit code.
int Load(const Command& self, const Args& args, bool needData, Request& r) {
  std::string why;
  if (!r.o.Parse(args, kValued, kFlags, why)) return UsageError(self, why);
  if (!r.o.positional.empty()) return UsageError(self, "unexpected argument '" + r.o.positional[0] + "'");
  r.haveText = r.o.Get("--text").has_value();
  r.text = FromTerminal(r.Get("--text"));
  r.in = r.Get("--in");
  r.out = r.Get("--out");
  r.selector = FromTerminal(r.o.Get("--dn").value_or(r.Get("--sn")));
  if (needData && r.haveText == !r.in.empty()) return UsageError(self, "give one of --text and --in");
  if (auto path = r.o.Get("--cert")) {
    r.cert = CertBase64(*path);
    if (r.cert.empty()) return UsageError(self, "--cert: not a certificate");
  }
  SetAlgorithm(r.o.Get("--hash").value_or("SHA1RSA").c_str(), r.o.Get("--cipher").value_or("DES3CBC").c_str());
  return 0;
}

// The signer's record: chosen by --dn or --sn, or the certificate of --signer.
bool SignerRecord(const Request& r, CertRecord& rec) {
  rec = CertRecord{};
  auto path = r.o.Get("--signer");
  if (!path) return true;
  const std::string b64 = CertBase64(*path);
  if (b64.empty() || b64.size() >= sizeof rec.strCertBase64) return false;
  std::memcpy(rec.strCertBase64, b64.c_str(), b64.size() + 1);
  return true;
}

// --dn or --sn as the export takes it: the raw signature (Sign) chooses by
// serial number, the messages by subject.  0, or the exit code.
int CheckSelector(const Command& self, const Request& r, bool bySerial) {
  if (bySerial && r.o.Get("--dn")) return UsageError(self, "--raw chooses the signer by --sn, not --dn");
  if (!bySerial && r.o.Get("--sn")) return UsageError(self, "--sn goes with --raw; messages choose the signer by --dn");
  return 0;
}

// One export runs per process, so any code it leaves is its failure.
int Deliver(const CString& out, const char* what) {
  if (GetErrorCode() != 0) return ReportLastError(what);
  if (!out.IsEmpty()) std::printf("%s\n", ToTerminal(out.str()).c_str());
  return 0;
}

int Sign(const Command& self, const Args& args) {
  Request r;
  CertRecord rec;
  if (int rc = Load(self, args, true, r)) return rc;
  if (int rc = CheckSelector(self, r, r.o.Has("--raw"))) return rc;
  if (!SignerRecord(r, rec)) return UsageError(self, "--signer: not a certificate");
  const char* s = r.selector.c_str();
  CString out;
  if (r.o.Has("--raw")) {
    r.haveText ? ::Sign(s, r.text.c_str(), &rec, out) : SignEx(s, r.in.c_str(), &rec, r.out.c_str(), out);
  } else if (r.o.Has("--attached")) {
    r.haveText ? AttachSign(s, r.text.c_str(), &rec, out) : AttachSignEx(s, r.in.c_str(), &rec, r.out.c_str(), out);
  } else {
    r.haveText ? DetachSign(s, r.text.c_str(), &rec, out) : DetachSignEx(s, r.in.c_str(), &rec, r.out.c_str(), out);
  }
  return Deliver(out, "sign");
}

int Verify(const Command& self, const Args& args) {
  Request r;
  const bool attached = std::find(args.begin(), args.end(), "--attached") != args.end();
  if (int rc = Load(self, args, !attached, r)) return rc;
  const std::string sig = r.Get("--sig"), sigFile = r.Get("--sig-file");
  CertRecord who{};
  int result;
  CString content;
  if (attached) {
    if (sig.empty() == sigFile.empty()) return UsageError(self, "give one of --sig and --sig-file");
    result = sig.empty() ? VerifyAttachedSignEx(sigFile.c_str(), &who) : VerifyAttachedSign(sig.c_str(), &who);
    GetAttachedSignSource(content);
  } else if (r.o.Has("--raw")) {
    if (r.cert.empty()) return UsageError(self, "--raw needs --cert");
    result = r.haveText ? VerifySign(sig.c_str(), r.text.c_str(), r.cert.c_str())
                        : VerifySignEx(sig.c_str(), sigFile.c_str(), r.in.c_str(), r.cert.c_str());
  } else {
    result = r.haveText ? VerifyDetachedSign(sig.c_str(), r.text.c_str(), &who)
                        : VerifyDetachedSignEx(sig.c_str(), sigFile.c_str(), r.in.c_str(), &who);
  }
  if (result != 0) return ReportLastError("verify");
  std::printf("valid%s%s\n", who.strCertDN[0] ? ": " : "", ToTerminal(who.strCertDN).c_str());
  if (!content.IsEmpty()) std::printf("%s\n", ToTerminal(content.str()).c_str());
  return 0;
}

int Envelope(const Command& self, const Args& args) {
  Request r;
  CertRecord rec;
  if (int rc = Load(self, args, true, r)) return rc;
  const std::string to = r.o.Get("--to") ? CertBase64(*r.o.Get("--to")) : "";
  if (to.empty()) return UsageError(self, "--to: missing or not a certificate");
  if (int rc = CheckSelector(self, r, false)) return rc;
  if (!SignerRecord(r, rec)) return UsageError(self, "--signer: not a certificate");
  CString out;
  if (r.o.Has("--signed")) {
    r.haveText ? CreateSignedEnvelop(r.selector.c_str(), r.text.c_str(), to.c_str(), &rec, out)
               : CreateSignedEnvelopEx(r.selector.c_str(), r.in.c_str(), to.c_str(), r.out.c_str(), &rec, out);
  } else {
    r.haveText ? EncryptEnvelop(r.text.c_str(), to.c_str(), out)
               : EncryptEnvelopEx(r.in.c_str(), to.c_str(), r.out.c_str(), out);
  }
  return Deliver(out, "envelope");
}

int Open(const Command& self, const Args& args) {
  Request r;
  if (int rc = Load(self, args, true, r)) return rc;
  const bool verify = r.o.Has("--signed");
  if (r.haveText) {
    CString out;
    verify ? VerifySignedEnvelop(r.text.c_str(), out) : DecryptEnvelop(r.text.c_str(), out);
    return Deliver(out, "open");
  }
  if (r.out.empty()) return UsageError(self, "--in needs --out");
  const int result = verify ? VerifySignedEnvelopEx(r.in.c_str(), r.out.c_str())
                            : DecryptEnvelopEx(r.in.c_str(), r.out.c_str());
  return result == 0 ? 0 : ReportLastError("open");
}

int Check(const Command& self, const Args& args) {
  if (args.size() != 2) return UsageError(self, "check takes one FILE");
  const int result = CheckFile(args[1].c_str());
  std::printf("%s\n", result == 0 ? "intact" : result == -2 ? "digest differs" : "no readable trailer");
  return result == 0 ? 0 : 1;
}

}  // namespace

int RunRsa(const Args& args) {
  const Command& self = CommandNamed("rsa");
  if (args.empty()) return UsageError(self, "missing sign, verify, envelope, open or check");
  const Args rest(args.begin() + 1, args.end());
  if (args[0] == "sign") return Sign(self, rest);
  if (args[0] == "verify") return Verify(self, rest);
  if (args[0] == "envelope") return Envelope(self, rest);
  if (args[0] == "open") return Open(self, rest);
  if (args[0] == "check") return Check(self, args);
  return UsageError(self, "unknown action '" + args[0] + "'");
}

}  // namespace cli
