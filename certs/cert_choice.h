// Certificate choice: the candidates of every source filtered by criteria,
// one taken silently or picked by the user in the selection dialog.
#pragma once

#include <string>
#include <vector>

#include "frame/export_args.h"
#include "keysign/records.h"

// 0: the dialog is shown whenever something matches; 1: a single match is
// taken without it.
extern int g_certChooseType;

// Results of the choosers beside 0 (chosen) and -1 (no match or cancel).
inline constexpr int kNoCandidate = -102;

struct CertCriteria {
  int usage = 0;      // 0 any, 1 encryption, 2 signature
  int algorithm = 0;  // 0 any, 1 RSA, 2 SM2
  std::string dn;     // full DN text or its CN value
  std::string sn;     // upper-cased
  std::string email;
  std::string certBase64;
};

// certType "EC"/"DC" 1, "SC"/"VS" 2, anything else 0.
int UsageCode(const std::string& certType);
// alg "SM2" 2, "RSA" 1, anything else 0.
int AlgorithmCode(const std::string& alg);

bool MatchesCriteria(const CertRecord& rec, const CertCriteria& criteria);

// The candidates in order: the key libraries' and the store's, then the
// other certificate authorities'.  A store that does not open is left.
std::vector<CertRecord> CertCandidates(frame::LeftCode& left);

// The choice that the signing exports, the SM2 session openers and the
// GM/T 0010 decrypting exports run: SetCert (alg NULL) or SetCertEx with
// g_certChooseType 1 for the length of the call, put back afterwards.  Its
// result is the chooser's: after kNoCandidate nothing is stored, and a
// caller failing for want of a certificate reports err::kCertNotFound.
int ChooseCertForCall(const char* certType, const char* dn, const char* sn, const char* alg, CertRecord* rec);

// Runs the selection dialog over matches with the usage mode; its result,
// and on IDOK *selected holds the picked record.  What its refresh leaves
// is left.
int RunSelectCertDialog(const std::vector<CertRecord>& matches, int mode, CertRecord* selected, frame::LeftCode& left);
