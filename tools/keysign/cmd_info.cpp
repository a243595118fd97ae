// keysign info --type N [--oid OID] CERTFILE: one field of a certificate
// (GetCertInfo); keysign uselist: the certificate list text (GetUselist).
#include <climits>
#include <cstdio>

#include "certs/cert_record.h"
#include "frame/export_args.h"
#include "keysign.h"
#include "tools/keysign/cert_file.h"
#include "tools/keysign/cli.h"

namespace cli {

int RunInfo(const Args& args) {
  const Command& self = CommandNamed("info");
  Options o;
  std::string why;
  if (!o.Parse(args, {"--type", "--oid"}, {}, why)) return UsageError(self, why);
  if (o.positional.size() != 1) return UsageError(self, "takes one CERTFILE");
  long long type = 0;
  if (!o.Get("--type") || !ParseInt(*o.Get("--type"), type) || type < INT_MIN || type > INT_MAX) {
    return UsageError(self, "--type N is needed (0 to 9)");
  }
  auto der = CertificateFile(o.positional[0]);
  if (!der) {
    std::fprintf(stderr, "keysign info: %s holds no certificate\n", o.positional[0].c_str());
    return 1;
  }
  CertRecord rec{};
  if (!StoreCertBase64(&rec, frame::ToBase64(*der))) {
    std::fprintf(stderr, "keysign info: the certificate is too large for a certificate record\n");
    return 1;
  }
  FillCertRecordFromBase64(rec.strCertBase64, &rec);
  // GetCertInfo stores no 0 of its own; in a fresh process the code is 0.
  CString out;
  GetCertInfo(static_cast<int>(type), o.Get("--oid").value_or("").c_str(), &rec, out);
  if (GetErrorCode() != 0) return ReportLastError("GetCertInfo");
  std::printf("%s\n", ToTerminal(out.str()).c_str());
  return 0;
}

int RunUselist(const Args& args) {
  const Command& self = CommandNamed("uselist");
  if (!args.empty()) return UsageError(self, "takes no arguments");
  CString out;
  const int result = GetUselist(out);
  if (result != 0) {
    std::fprintf(stderr, "keysign uselist: no certificate (%d)\n", result);
    return 1;
  }
  std::printf("%s\n", ToTerminal(out.str()).c_str());
  return 0;
}

}  // namespace cli
