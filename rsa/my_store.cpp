#include "rsa/my_store.h"

#include <cstring>

#include "certs/cert_choice.h"
#include "frame/error_codes.h"
#include "frame/export_args.h"
#include "rsa/message_params.h"

namespace rsa {
namespace {

// The store's certificate with the bytes of cert (a renewed certificate
// shares its key with the older ones).
platform::CertContextPtr SameCertificate(HCERTSTORE store, PCCERT_CONTEXT cert) {
  for (PCCERT_CONTEXT c = CertEnumCertificatesInStore(store, nullptr); c; c = CertEnumCertificatesInStore(store, c)) {
    if (c->cbCertEncoded == cert->cbCertEncoded &&
        std::memcmp(c->pbCertEncoded, cert->pbCertEncoded, cert->cbCertEncoded) == 0) {
      return platform::CertContextPtr(c);
    }
  }
  return nullptr;
}

}  // namespace

platform::CertStorePtr OpenUserStore(const char16_t* name, bool allPhysical) {
  return platform::CertStorePtr(CertOpenStore(allPhysical ? CERT_STORE_PROV_SYSTEM_W : CERT_STORE_PROV_SYSTEM_REGISTRY_W,
                                              0, 0, CERT_SYSTEM_STORE_CURRENT_USER, name));
}

int FindMyStoreSigner(const std::string& selector, Selector kind, CertRecord* rec, MyStoreSigner& signer,
                      bool allPhysical) {
  if (!rec) return err::kParam;
  if (!selector.empty()) {
    std::memset(rec, 0, sizeof *rec);
    ChooseCertForCall("SC", kind == Selector::kSubject ? selector.c_str() : "",
                      kind == Selector::kSerial ? selector.c_str() : "", nullptr, rec);
  }
  const std::string certB64(rec->strCertBase64, strnlen(rec->strCertBase64, sizeof rec->strCertBase64));
  if (certB64.empty()) return err::kCertNotFound;
  const auto der = frame::FromBase64(frame::BytesOf(certB64));
  platform::CertContextPtr recordCert(
      CertCreateCertificateContext(kMsgEncoding, der.data(), static_cast<DWORD>(der.size())));
  if (!recordCert) return err::kFromBase64;
  signer.store = OpenUserStore(u"MY", allPhysical);
  if (!signer.store) return err::kOpenStore;
  signer.cert = SameCertificate(signer.store.get(), recordCert.get());
  if (!signer.cert) {
    signer.cert.reset(CertFindCertificateInStore(signer.store.get(), kMsgEncoding, 0, CERT_FIND_PUBLIC_KEY,
                                                 &recordCert->pCertInfo->SubjectPublicKeyInfo, nullptr));
  }
  return signer.cert ? 0 : err::kCertNotFound;
}

}  // namespace rsa
