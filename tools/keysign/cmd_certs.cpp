// keysign certs: the candidates that the certificate chooser sees, filtered
// by its criteria; keysign choose: the chooser itself (SetCertEx).
#include <cstdio>

#include "certs/cert_choice.h"
#include "certs/cert_record.h"
#include "frame/export_args.h"
#include "keysign.h"
#include "tools/keysign/cli.h"
#include "tools/keysign/token_client.h"

namespace cli {
namespace {

std::string Field(std::string_view ansi) { return ToTerminal(std::string(ansi)); }

// Codes other than 1 and 2 all read as "any usage".
const char* UsageText(int certType) {
  return certType == 2 ? "signature" : certType == 1 ? "encryption" : "any usage";
}

// Prints one record as indented lines, each field converted to the terminal's encoding. The e-mail
// and device serial lines are left out when their field is empty; the long Base64 certificate
// appears only on request, which RunChoose makes and RunCerts does not.
void PrintRecord(const CertRecord& rec, bool withCertificate) {
  std::printf("   subject: %s\n", Field(frame::FieldText(rec.strCertDN)).c_str());
  std::printf("   serial: %s, %s, %s\n", Field(frame::FieldText(rec.strCertSN)).c_str(), UsageText(rec.certType),
              rec.certAlg == 2 ? "SM2" : "RSA");
  if (rec.strEmail[0]) std::printf("   e-mail: %s\n", Field(frame::FieldText(rec.strEmail)).c_str());
  std::printf("   issuer: %s\n", Field(frame::FieldText(rec.strIssuerDN)).c_str());
  std::printf("   valid: %s - %s\n", Field(frame::FieldText(rec.strValidFrom)).c_str(),
              Field(frame::FieldText(rec.strValidTo)).c_str());
  std::printf("   provider: %s\n", Field(frame::FieldText(rec.strCSPname)).c_str());
  if (rec.strDevKeyID[0]) std::printf("   device serial: %s\n", Field(frame::FieldText(rec.strDevKeyID)).c_str());
  if (withCertificate) std::printf("   certificate: %s\n", Field(frame::FieldText(rec.strCertBase64)).c_str());
}

// The criteria of the options, as terminal text turned into the library's.
struct Criteria {
  std::string type, alg, dn, sn, email, cert;
};

Criteria CriteriaOf(const Options& o) {
  // A missing option becomes an empty string, so from here on it looks the same as one given with
  // an empty value.
  auto get = [&](const char* name) { return FromTerminal(o.Get(name).value_or("")); };
  // The values go in by position and must follow the order in which Criteria declares its members.
  // All are strings, so a swapped pair would still compile.
  return {get("--type"), get("--alg"), get("--dn"), get("--sn"), get("--email"), get("--cert")};
}

}  // namespace

int RunCerts(const Args& args) {
  const Command& self = CommandNamed("certs");
  Options o;
  std::string why;
  // Only these three options are accepted, so the other members that CriteriaOf fills play no part
  // in this command.
  if (!o.Parse(args, {"--type", "--alg", "--dn"}, {}, why)) return UsageError(self, why);
  if (!o.positional.empty()) return UsageError(self, "unexpected argument '" + o.positional[0] + "'");
  const Criteria c = CriteriaOf(o);
  CertCriteria criteria;
  criteria.usage = UsageCode(c.type);
  criteria.algorithm = AlgorithmCode(c.alg);
  criteria.dn = c.dn;
  int shown = 0;
  // CertCandidates needs somewhere to leave its code, but the listing depends on the records
  // alone; an empty list ends in "no certificate" and exit code 0.
  frame::LeftCode ignored;
  for (const CertRecord& rec : CertCandidates(ignored)) {
    if (!MatchesCriteria(rec, criteria)) continue;
    // The number counts matches, not candidates: if the first and third of three match, they are
    // printed as 1 and 2.
    std::printf("%d.\n", ++shown);
    PrintRecord(rec, false);
  }
  if (shown == 0) std::printf("no certificate\n");
  return 0;
}

int RunChoose(const Args& args) {
  const Command& self = CommandNamed("choose");
  Options o;
  std::string why;
  if (!o.Parse(args, {"--type", "--alg", "--dn", "--sn", "--email", "--cert"}, {"--silent"}, why)) {
    return UsageError(self, why);
  }
  if (!o.positional.empty()) return UsageError(self, "unexpected argument '" + o.positional[0] + "'");
  // This has to come before SetCertEx, which does the choosing. Without the flag the library's
  // current choose type is left as it is.
  if (o.Has("--silent")) SetCertChooseType(1);
  const Criteria c = CriteriaOf(o);
  CertRecord rec{};
  const int result = SetCertEx(c.type.c_str(), c.dn.c_str(), c.sn.c_str(), c.email.c_str(), "", c.cert.c_str(),
                               c.alg.c_str(), &rec);
  // Having no candidate gets its own message and does not go through ReportLastError; both paths
  // still exit with 1, while usage errors exit with 2.
  if (result == kNoCandidate) {
    std::fprintf(stderr, "keysign choose: no certificate at all (%d)\n", result);
    return 1;
  }
  if (result != 0) return ReportLastError("choosing a certificate");
  std::printf("certType %d, certAlg %d\n", rec.certType, rec.certAlg);
  PrintRecord(rec, true);
  return 0;
}

}  // namespace cli
