#include "certs/ca_certs.h"

#include <cstring>
#include <string_view>

#include "certs/ca_table.h"
#include "certs/cert_record.h"
#include "platform/win32/module.h"

namespace {

using ZemuGetCertFn = int (*)(int type, char* buf, int* len);

constexpr int kSignCert = 2;
constexpr int kEncCert = 1;
// The libraries write into 2048 bytes; one more keeps a terminator even
// after a library that fills them all.
constexpr size_t kAnswerBytes = 2048;

void AppendCert(ZemuGetCertFn getCert, int type, std::vector<CertRecord>& out) {
  char buf[kAnswerBytes + 1] = {};
  int len = 0;
  if (getCert(type, buf, &len) != 0 || len == 0) return;
  const std::string_view text(buf, strnlen(buf, sizeof buf));
  CertRecord rec{};
  rec.certType = type;
  rec.certAlg = 2;
  // An answer that does not fit the record is dropped, never cut.
  if (!StoreCertBase64(&rec, text)) return;
  FillCertRecordFromBase64(rec.strCertBase64, &rec);
  out.push_back(rec);
}

}  // namespace

void ZEmuCA_GetCertList(std::vector<CertRecord>* out) {
  if (!out) return;
  for (const CaDllEntry& row : g_caDllTable) {
    HMODULE module = LoadLibraryA(row.dllName);
    if (!module) continue;
    auto getCert = platform::GetProc<ZemuGetCertFn>(module, "ZEMU_GetCert");
    if (!getCert) continue;
    AppendCert(getCert, kSignCert, *out);
    AppendCert(getCert, kEncCert, *out);
  }
}
