// EncryptEnvelop, DecryptEnvelop, CreateSignedEnvelop and VerifySignedEnvelop.
#include "rsa/envelope_steps.h"

#include "frame/export_args.h"
#include "frame/export_guard.h"
#include "keysign.h"

namespace {

// The plaintext as a C string: up to its first NUL byte.
void AssignAsText(std::vector<uint8_t>& plain, CString& out) {
  plain.push_back(0);
  out = reinterpret_cast<const char*>(plain.data());
}

}  // namespace

extern "C" KEYSIGN_API void EncryptEnvelop(const char* data, const char* recipCertB64, CString& out) {
  frame::GuardedExport([&] {
    platform::CertContextPtr recipient;
    if (int rc = rsa::RecipientOf(frame::Text(recipCertB64), recipient)) return frame::SetLastError(rc);
    std::vector<uint8_t> message;
    if (int rc = rsa::Envelope(recipient.get(), frame::BytesOf(frame::Text(data)), message)) {
      return frame::SetLastError(rc);
    }
    out = frame::ToBase64(message);
  });
}

extern "C" KEYSIGN_API void DecryptEnvelop(const char* envB64, CString& out) {
  frame::GuardedExport([&] {
    auto store = rsa::OpenUserStore(u"MY");
    if (!store) return frame::SetLastError(err::kOpenStore);
    std::vector<uint8_t> plain;
    if (int rc = rsa::OpenEnvelope(store.get(), frame::FromBase64(frame::BytesOf(frame::Text(envB64))), plain)) {
      return frame::SetLastError(rc);
    }
    AssignAsText(plain, out);
  });
}

extern "C" KEYSIGN_API void CreateSignedEnvelop(const char* dn, const char* data, const char* recipCertB64,
                                                CertRecord* rec, CString& out) {
  frame::GuardedExport([&] {
    rsa::MyStoreSigner signer;
    if (int rc = rsa::FindMyStoreSigner(frame::Text(dn), rsa::Selector::kSubject, rec, signer, true)) {
      return frame::SetLastError(rc);
    }
    platform::CertContextPtr recipient;
    if (int rc = rsa::RecipientOf(frame::Text(recipCertB64), recipient)) return frame::SetLastError(rc);
    std::vector<uint8_t> message;
    if (int rc = rsa::SignAndEnvelope(signer.cert.get(), recipient.get(), frame::BytesOf(frame::Text(data)), message)) {
      return frame::SetLastError(rc);
    }
    out = frame::ToBase64(message);
  });
}

extern "C" KEYSIGN_API void VerifySignedEnvelop(const char* envB64, CString& out) {
  frame::GuardedExport([&] {
    auto store = rsa::OpenUserStore(u"my");
    if (!store) return frame::SetLastError(err::kOpenStore);
    std::vector<uint8_t> plain;
    if (int rc = rsa::OpenSignedEnvelope(store.get(), frame::FromBase64(frame::BytesOf(frame::Text(envB64))), plain)) {
      return frame::SetLastError(rc);
    }
    AssignAsText(plain, out);
  });
}
