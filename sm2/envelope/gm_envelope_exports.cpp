// The exports that make and open GM/T 0010 envelopes on a key, as text and
// as files.
#include <cstring>
#include <string>
#include <vector>

#include "frame/export_args.h"
#include "frame/export_guard.h"
#include "keysign.h"
#include "platform/win32/module_state.h"
#include "sm2/envelope/gm_envelope.h"
#include "sm2/envelope/message_file.h"

// out is assigned only after sealing succeeded; on failure the code is stored and out keeps its
// earlier text. The container is tested before the certificate, so a missing session is the code
// reported when both are unusable.
extern "C" KEYSIGN_API void GMSM2EncryptEnvelop(const char* src, const char* certB64, CString& out) {
  frame::GuardedExport([&] {
    platform::ModuleStateGuard state;
    GmRecipient recipient;
    if (int code = SessionContainerCode(g_skfSession)) return frame::StoreCode(code);
    if (int code = ReadGmRecipient(certB64, recipient)) return frame::StoreCode(code);
    std::string text;
    if (int code = SealGmEnvelope(g_skfSession, recipient, {frame::TextBytes(src), frame::TextLength(src)}, text)) {
      return frame::StoreCode(code);
    }
    out = text;
    frame::SetLastError(0);
  });
}

// The certificate is read once and serves every chunk. The container is not tested up front:
// SealGmEnvelope tests it per chunk, so an empty source ends without needing a session.
extern "C" KEYSIGN_API void GMSM2EncryptEnvelopEx(const char* srcFile, const char* certB64, const char* outFile,
                                                  CString& out) {
  frame::GuardedExport([&] {
    platform::ModuleStateGuard state;
    GmRecipient recipient;
    if (int code = ReadGmRecipient(certB64, recipient)) return frame::StoreCode(code);
    gm::WriteMessageFileForExport(srcFile, outFile, out, [&](std::span<const uint8_t> chunk, std::string& text) {
      return SealGmEnvelope(g_skfSession, recipient, chunk, text);
    });
  });
}

extern "C" KEYSIGN_API void GMSM2DecryptEnvelop(const char* envelopeB64, CString& out) {
  frame::GuardedExport([&] {
    platform::ModuleStateGuard state;
    CertRecord rec{};
    std::vector<uint8_t> plain;
    if (int code = OpenGmEnvelope(g_skfSession, envelopeB64, rec, plain)) return frame::StoreCode(code);
    // The content as text: up to its first zero byte.
    const char* text = reinterpret_cast<const char*>(plain.data());
    // plain has no terminating zero, so the search is bounded by its size: the bytes 61 62 00 63
    // give "ab", and 61 62 alone give "ab" too.
    out = std::string(text, strnlen(text, plain.size()));
  });
}

extern "C" KEYSIGN_API int GMSM2DecryptEnvelopEx(const char* envelopeFile, const char* outFile) {
  return frame::GuardedExport(-1, [&] {
    platform::ModuleStateGuard state;
    CertRecord rec{};
    // Each text names its own serial number and goes through OpenGmEnvelope separately. From the
    // second text on, OpenRecipientSession keeps the session when its container holds the chosen
    // certificate, so a file for one recipient does not reopen it for each text.
    const int code = gm::ReadMessageFile(frame::Text(envelopeFile), frame::Text(outFile),
                                         [&](const std::string& text, std::vector<uint8_t>& content) {
                                           return OpenGmEnvelope(g_skfSession, text.c_str(), rec, content);
                                         });
    if (code) return frame::FailWith(code);
    frame::SetLastError(0);
    return 0;
  });
}
