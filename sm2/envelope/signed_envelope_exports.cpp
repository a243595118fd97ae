// The exports that make GM/T 0010 signed-and-enveloped messages on keys and
// open and verify them, as text and as files.
#include <cstring>
#include <string>
#include <vector>

#include "frame/error_codes.h"
#include "frame/export_args.h"
#include "frame/export_guard.h"
#include "keysign.h"
#include "platform/win32/module_state.h"
#include "sm2/envelope/message_file.h"
#include "sm2/envelope/signed_envelope.h"

extern "C" KEYSIGN_API void GMSM2CreateSignedEnvelop(const char* dn, const char* src, const char* recipientB64,
                                                     CertRecord* record, CString& out) {
  frame::GuardedExport([&] {
    platform::ModuleStateGuard state;
    if (frame::TextEmpty(src)) return frame::StoreCode(err::kFromBase64);
    std::string text;
    if (int code =
            CreateSignedEnvelope(dn, record, {frame::TextBytes(src), frame::TextLength(src)}, recipientB64, text)) {
      return frame::StoreCode(code);
    }
    out = text;
    frame::SetLastError(0);
  });
}

extern "C" KEYSIGN_API void GMSM2CreateSignedEnvelopEx(const char* dn, const char* srcFile, const char* recipientB64,
                                                       const char* outFile, CertRecord* record, CString& out) {
  frame::GuardedExport([&] {
    platform::ModuleStateGuard state;
    // Every block is a whole message: signed, keyed and wrapped on its own.
    gm::WriteMessageFileForExport(srcFile, outFile, out, [&](std::span<const uint8_t> block, std::string& text) {
      return CreateSignedEnvelope(dn, record, block, recipientB64, text);
    });
  });
}

extern "C" KEYSIGN_API void GMSM2VerifySignedEnvelop(const char* message, CString& out) {
  frame::GuardedExport([&] {
    platform::ModuleStateGuard state;
    std::vector<uint8_t> content;
    if (int code = OpenSignedEnvelope(message, content)) return frame::StoreCode(code);
    // The content as text: up to its first zero byte.
    const char* text = reinterpret_cast<const char*>(content.data());
    out = std::string(text, strnlen(text, content.size()));
    frame::SetLastError(0);
  });
}

extern "C" KEYSIGN_API int GMSM2VerifySignedEnvelopEx(const char* messageFile, const char* outFile) {
  return frame::GuardedExport(-1, [&] {
    platform::ModuleStateGuard state;
    // A text whose signature does not verify gives no content; the texts
    // after it are still opened.
    bool unverified = false;
    const int code = gm::ReadMessageFile(frame::Text(messageFile), frame::Text(outFile),
                                         [&](const std::string& text, std::vector<uint8_t>& content) {
                                           const int rc = OpenSignedEnvelope(text.c_str(), content);
                                           if (rc != err::kVerify) return rc;
                                           unverified = true;
                                           content.clear();
                                           return 0;
                                         });
    if (code) return frame::FailWith(code);
    if (unverified) return frame::FailWith(err::kVerify);
    frame::SetLastError(0);
    return 0;
  });
}
