// keysign raw des|rsa|sm2 enc|dec: the raw key operations, Base64 in and out.
#include <cstdio>
#include <optional>
#include <string>

#include "keysign.h"
#include "tools/keysign/cert_file.h"
#include "tools/keysign/cli.h"
#include "tools/keysign/pin_answer.h"
#include "tools/keysign/sm2_signing.h"

namespace cli {
namespace {

// Never Base64: the exports leave out as it was when they fail.
constexpr char kUnset[] = "*";

int Deliver(const CString& out, const char* what) {
  if (out.str() == kUnset) return ReportLastError(what);
  std::printf("%s\n", out.str().c_str());
  return 0;
}

int Des(const std::string& action, const Options& o) {
  const std::string key = o.Get("--key").value_or(""), data = o.Get("--data").value_or("");
  CString out(kUnset);
  (action == "enc" ? DESCbcEncrypt : DESCbcDecrypt)(key.c_str(), data.c_str(), out);
  return Deliver(out, action == "enc" ? "DES encryption" : "DES decryption");
}

int Rsa(const std::string& action, const Options& o) {
  const std::string data = o.Get("--data").value_or("");
  CString out(kUnset);
  if (action == "enc") {
    RSAEncrypt(data.c_str(), o.Get("--key-record").value_or("").c_str(), out);
    return Deliver(out, "RSA encryption");
  }
  return WithPinAnswer(o, [&] {
    RSADecrypt(data.c_str(), out);
    return Deliver(out, "RSA decryption");
  });
}

int Sm2(const Command& self, const std::string& action, const Options& o) {
  const std::string data = o.Get("--data").value_or("");
  CString out(kUnset);
  if (action == "enc") {
    const std::optional<std::string> cert = CertificateFileBase64(o.Get("--to").value_or(""));
    if (!cert) return UsageError(self, "--to: missing or not a certificate");
    if (SM2EncryptInit() != 0) return ReportLastError("opening the key session");
    SM2Encrypt(data.c_str(), cert->c_str(), out);
    SM2EncryptFinal();
    return Deliver(out, "SM2 encryption");
  }
  const std::string dn = FromTerminal(o.Get("--dn").value_or(""));
  if (dn.empty()) return UsageError(self, "sm2 dec takes --dn");
  return WithPinAnswer(o, [&] {
    CertRecord rec{};
    if (SM2SignInit(dn.c_str(), &rec) != 0) return ReportLastError("opening the key session");
    SM2Decrypt(data.c_str(), out);
    SM2DecryptFinal();
    return Deliver(out, "SM2 decryption");
  });
}

}  // namespace

int RunRaw(const Args& args) {
  const Command& self = CommandNamed("raw");
  if (args.size() < 2 || (args[1] != "enc" && args[1] != "dec")) return UsageError(self, "des, rsa or sm2, then enc or dec");
  const std::string& kind = args[0];
  const std::string& action = args[1];
  Options o;
  std::string why;
  if (!o.Parse(Args(args.begin() + 2, args.end()), {"--key", "--key-record", "--data", "--pin-file", "--to", "--dn"}, {},
               why)) {
    return UsageError(self, why);
  }
  if (!o.positional.empty()) return UsageError(self, "unexpected argument '" + o.positional[0] + "'");
  if (!o.Get("--data")) return UsageError(self, "--data B64 is needed");
  // The options each form takes.
  const auto only = [&](std::initializer_list<const char*> allowed) {
    for (const auto& [name, value] : o.named) {
      bool known = false;
      for (const char* a : allowed) known = known || name == a;
      if (!known) return false;
    }
    return true;
  };
  if (kind == "des") {
    if (!only({"--key", "--data"}) || !o.Get("--key")) return UsageError(self, "raw des takes --key and --data");
    return Des(action, o);
  }
  if (kind == "rsa") {
    const bool ok = action == "enc" ? only({"--key-record", "--data"}) && o.Get("--key-record").has_value()
                                    : only({"--pin-file", "--data"});
    if (!ok) return UsageError(self, action == "enc" ? "raw rsa enc takes --key-record and --data"
                                                     : "raw rsa dec takes --data and --pin-file");
    return Rsa(action, o);
  }
  if (kind == "sm2") {
    const bool ok = action == "enc" ? only({"--to", "--data"}) : only({"--dn", "--pin-file", "--data"});
    if (!ok) return UsageError(self, action == "enc" ? "raw sm2 enc takes --to and --data"
                                                     : "raw sm2 dec takes --dn, --pin-file and --data");
    return Sm2(self, action, o);
  }
  return UsageError(self, "des, rsa or sm2, then enc or dec");
}

}  // namespace cli
