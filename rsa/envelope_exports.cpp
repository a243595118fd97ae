// EncryptEnvelop, DecryptEnvelop, CreateSignedEnvelop and VerifySignedEnvelop.
#include "rsa/envelope_steps.h"

#include "frame/export_guard.h"
#include "keysign.h"
#include "rsa/export_text.h"

namespace {

void Fail(int code) { frame::SetLastError(code); }

// The plaintext as a C string: up to its first NUL byte.
void AssignAsText(std::vector<uint8_t>& plain, CString& out) {
  plain.push_back(0);
  out = reinterpret_cast<const char*>(plain.data());
}

}  // namespace

extern "C" KEYSIGN_API void EncryptEnvelop(const char* data, const char* recipCertB64, CString& out) {
  frame::GuardedExport([&] {
    platform::CertContextPtr recipient;
    if (int rc = rsa::RecipientOf(rsa::Text(recipCertB64), recipient)) return Fail(rc);
    std::vector<uint8_t> message;
    if (int rc = rsa::Envelope(recipient.get(), rsa::BytesOf(rsa::Text(data)), message)) return Fail(rc);
    out = rsa::ToBase64(message);
  });
}

extern "C" KEYSIGN_API void DecryptEnvelop(const char* envB64, CString& out) {
  frame::GuardedExport([&] {
    auto store = rsa::OpenUserStore(u"MY");
    if (!store) return Fail(err::kOpenStore);
    std::vector<uint8_t> plain;
    if (int rc = rsa::OpenEnvelope(store.get(), rsa::FromBase64(rsa::BytesOf(rsa::Text(envB64))), plain)) {
      return Fail(rc);
    }
    AssignAsText(plain, out);
  });
}

extern "C" KEYSIGN_API void CreateSignedEnvelop(const char* dn, const char* data, const char* recipCertB64,
                                                CertRecord* rec, CString& out) {
  frame::GuardedExport([&] {
    rsa::MyStoreSigner signer;
    if (int rc = rsa::FindMyStoreSigner(rsa::Text(dn), rsa::Selector::kSubject, rec, signer, true)) return Fail(rc);
    platform::CertContextPtr recipient;
    if (int rc = rsa::RecipientOf(rsa::Text(recipCertB64), recipient)) return Fail(rc);
    std::vector<uint8_t> message;
    if (int rc = rsa::SignAndEnvelope(signer.cert.get(), recipient.get(), rsa::BytesOf(rsa::Text(data)), message)) {
      return Fail(rc);
    }
    out = rsa::ToBase64(message);
  });
}

extern "C" KEYSIGN_API void VerifySignedEnvelop(const char* envB64, CString& out) {
  frame::GuardedExport([&] {
    auto store = rsa::OpenUserStore(u"my");
    if (!store) return Fail(err::kOpenStore);
    std::vector<uint8_t> plain;
    if (int rc = rsa::OpenSignedEnvelope(store.get(), rsa::FromBase64(rsa::BytesOf(rsa::Text(envB64))), plain)) {
      return Fail(rc);
    }
    AssignAsText(plain, out);
  });
}
