// EncryptEnvelopEx, DecryptEnvelopEx, CreateSignedEnvelopEx,
// VerifySignedEnvelopEx and CheckFile.
#include "frame/export_args.h"
#include "frame/export_guard.h"
#include "keysign.h"
#include "rsa/chunked_envelope_file.h"
#include "rsa/envelope_steps.h"

extern "C" KEYSIGN_API void EncryptEnvelopEx(const char* inFile, const char* recipCertB64, const char* outFile,
                                             CString& out) {
  frame::GuardedExport([&] {
    platform::CertContextPtr recipient;
    if (int rc = rsa::RecipientOf(frame::Text(recipCertB64), recipient)) return frame::SetLastError(rc);
    const int rc = rsa::WriteChunkedEnvelope(
        frame::Text(inFile), frame::Text(outFile), out, rsa::ChunkSize(rsa::kEnvelopeChunk), false,
        [&](std::span<const uint8_t> chunk, std::vector<uint8_t>& message) {
          return rsa::Envelope(recipient.get(), chunk, message);
        });
    frame::SetLastError(rc);
  });
}

extern "C" KEYSIGN_API void CreateSignedEnvelopEx(const char* dn, const char* inFile, const char* recipCertB64,
                                                  const char* outFile, CertRecord* rec, CString& out) {
  frame::GuardedExport([&] {
    rsa::MyStoreSigner signer;
    if (int rc = rsa::FindMyStoreSigner(frame::Text(dn), rsa::Selector::kSubject, rec, signer)) {
      return frame::SetLastError(rc);
    }
    platform::CertContextPtr recipient;
    if (int rc = rsa::RecipientOf(frame::Text(recipCertB64), recipient)) return frame::SetLastError(rc);
    const int rc = rsa::WriteChunkedEnvelope(
        frame::Text(inFile), frame::Text(outFile), out, rsa::ChunkSize(rsa::kSignedEnvelopeChunk), true,
        [&](std::span<const uint8_t> chunk, std::vector<uint8_t>& message) {
          return rsa::SignAndEnvelope(signer.cert.get(), recipient.get(), chunk, message);
        });
    frame::SetLastError(rc);
  });
}

extern "C" KEYSIGN_API int DecryptEnvelopEx(const char* inFile, const char* outFile) {
  return frame::GuardedExport(-1, [&] {
    auto store = rsa::OpenUserStore(u"MY");
    if (!store) return frame::FailWith(err::kOpenStore);
    const int rc = rsa::ReadChunkedEnvelope(
        frame::Text(inFile), frame::Text(outFile), rsa::TrailerRule::kLengthField,
        [&](std::span<const uint8_t> message, std::vector<uint8_t>& content) {
          return rsa::OpenEnvelope(store.get(), message, content);
        });
    return rc ? frame::FailWith(rc) : 0;
  });
}

extern "C" KEYSIGN_API int VerifySignedEnvelopEx(const char* inFile, const char* outFile) {
  return frame::GuardedExport(-1, [&] {
    auto store = rsa::OpenUserStore(u"my");
    if (!store) return frame::FailWith(err::kOpenStore);
    const int rc = rsa::ReadChunkedEnvelope(
        frame::Text(inFile), frame::Text(outFile), rsa::TrailerRule::kDetect,
        [&](std::span<const uint8_t> message, std::vector<uint8_t>& content) {
          return rsa::OpenSignedEnvelope(store.get(), message, content);
        });
    if (rc) return frame::FailWith(rc);
    frame::SetLastError(0);
    return 0;
  });
}

extern "C" KEYSIGN_API int CheckFile(const char* path) {
  return frame::GuardedExport(-1, [&] {
    const int rc = rsa::CheckChunkedEnvelope(frame::Text(path));
    if (rc != 0) frame::SetLastError(err::kOpenFile);
    return rc;
  });
}
