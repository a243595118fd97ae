// SetCertChooseType, SetCert and SetCertEx.
#include "certs/cert_choice.h"

#include <cctype>

#include "certs/ca_certs.h"
#include "certs/cert_enum.h"
#include "certs/cert_names.h"
#include "certs/cert_record.h"
#include "frame/export_args.h"
#include "frame/export_guard.h"
#include "keysign.h"
#include "platform/ui/dialog.h"
#include "platform/win32/module_state.h"

int g_certChooseType = 0;

namespace {

std::string Upper(std::string text) {
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The chooser's result; what its steps leave, and its own failure
// (err::kCertNotFound, err::kChooseCert), is left for the export.
int Choose(const CertCriteria& criteria, CertRecord* out, frame::LeftCode& left) {
  const std::vector<CertRecord> candidates = CertCandidates(left);
  if (candidates.empty()) return kNoCandidate;
  std::vector<CertRecord> matches;
  for (const CertRecord& rec : candidates) {
    if (MatchesCriteria(rec, criteria)) matches.push_back(rec);
  }
  if (matches.empty()) {
    left.Leave(err::kCertNotFound);
    return -1;
  }
  if (matches.size() == 1 && g_certChooseType == 1) {
    if (out) *out = matches.front();
    return 0;
  }
  CertRecord selected{};
  if (RunSelectCertDialog(matches, criteria.usage, &selected, left) != IDOK) {
    left.Leave(err::kChooseCert);
    return -1;
  }
  if (out) *out = selected;
  return 0;
}

CertCriteria CriteriaOf(const char* certType, const char* dn, const char* sn, const char* email,
                        const char* certBase64) {
  CertCriteria c;
  c.usage = UsageCode(frame::Text(certType));
  c.dn = frame::Text(dn);
  c.sn = Upper(frame::Text(sn));
  c.email = frame::Text(email);
  c.certBase64 = frame::Text(certBase64);
  return c;
}

}  // namespace

int UsageCode(const std::string& certType) {
  if (certType == "EC" || certType == "DC") return 1;
  if (certType == "SC" || certType == "VS") return 2;
  return 0;
}

int AlgorithmCode(const std::string& alg) {
  if (alg == "SM2") return 2;
  if (alg == "RSA") return 1;
  return 0;
}

bool MatchesCriteria(const CertRecord& rec, const CertCriteria& c) {
  const std::string subject = frame::FieldText(rec.strCertDN);
  return (c.usage == 0 || c.usage == rec.certType || rec.certType == -1) &&
         (c.algorithm == 0 || c.algorithm == rec.certAlg) &&
         (c.dn.empty() || c.dn == subject || c.dn == DnAttributeValue(CString(subject), "CN=").str()) &&
         (c.sn.empty() || c.sn == frame::FieldText(rec.strCertSN)) &&
         (c.email.empty() || c.email == frame::FieldText(rec.strEmail)) &&
         (c.certBase64.empty() || c.certBase64 == frame::FieldText(rec.strCertBase64));
}

std::vector<CertRecord> CertCandidates(frame::LeftCode& left) {
  std::vector<CertRecord> candidates;
  EnumAllCerts(&candidates, left);
  ZEmuCA_GetCertList(&candidates);
  return candidates;
}

int ChooseCertForCall(const char* certType, const char* dn, const char* sn, const char* alg, CertRecord* rec) {
  const int saved = g_certChooseType;
  SetCertChooseType(1);
  const int result = alg ? SetCertEx(certType, dn, sn, "", "", "", alg, rec) : SetCert(certType, dn, sn, "", "", "", rec);
  g_certChooseType = saved;
  return result;
}

extern "C" KEYSIGN_API int SetCertChooseType(int type) {
  return frame::GuardedExport(-1, [&] {
    if (type != 0 && type != 1) return frame::FailWith(err::kParam);
    g_certChooseType = type;
    return 0;
  });
}

extern "C" KEYSIGN_API int SetCertEx(const char* certType, const char* dn, const char* sn, const char* email,
                                     const char* /*dnIssuer*/, const char* certBase64, const char* alg,
                                     CertRecord* out) {
  return frame::GuardedExport(-1, [&] {
    platform::ModuleStateGuard moduleState;
    CertCriteria criteria = CriteriaOf(certType, dn, sn, email, certBase64);
    criteria.algorithm = AlgorithmCode(frame::Text(alg));
    frame::LeftCode left;
    const int result = Choose(criteria, out, left);
    left.Store();
    return result;
  });
}

extern "C" KEYSIGN_API int SetCert(const char* certType, const char* dn, const char* sn, const char* email,
                                   const char* /*dnIssuer*/, const char* certBase64, CertRecord* out) {
  return frame::GuardedExport(-1, [&] {
    platform::ModuleStateGuard moduleState;
    frame::LeftCode left;
    const int result = Choose(CriteriaOf(certType, dn, sn, email, certBase64), out, left);
    left.Store();
    return result;
  });
}
