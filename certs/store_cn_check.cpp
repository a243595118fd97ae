// CheckPfxCertInIE: whether a certificate of the current user's "MY" store
// has a given subject CN.
#include "certs/cert_names.h"
#include "frame/export_guard.h"
#include "keysign.h"
#include "platform/cryptoapi/cert_store.h"

namespace {

constexpr int kFound = -1;
constexpr int kNotFound = 0;
constexpr int kNoStore = -2;

int FindCommonName(const CString& cn) {
  platform::CertStorePtr store(
      CertOpenStore(CERT_STORE_PROV_SYSTEM_REGISTRY_W, 0, 0, CERT_SYSTEM_STORE_CURRENT_USER, u"MY"));
  if (!store) return kNoStore;
  // A certificate without a CN has "" for it: an empty name is never a find.
  if (cn.IsEmpty()) return kNotFound;
  for (PCCERT_CONTEXT cert = CertEnumCertificatesInStore(store.get(), nullptr); cert;
       cert = CertEnumCertificatesInStore(store.get(), cert)) {
    if (SubjectAttribute(cert, kOidCommonName) == cn) {
      CertFreeCertificateContext(cert);
      return kFound;
    }
  }
  return kNotFound;
}

}  // namespace

extern "C" KEYSIGN_API int CheckPfxCertInIE(const char* cn) {
  return frame::GuardedOwnResult(kNotFound, [&] { return FindCommonName(CString(cn)); });
}
