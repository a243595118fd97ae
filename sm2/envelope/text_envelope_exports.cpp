// The exports that make and open "&" text envelopes on the session's key,
// as text and as files.
#include <cstring>
#include <string>
#include <vector>

#include "frame/export_args.h"
#include "frame/export_guard.h"
#include "keysign.h"
#include "platform/win32/module_state.h"
#include "sm2/envelope/recipient_key_blob.h"
#include "sm2/envelope/text_envelope.h"

namespace {

// The session check, the recipient's key and a new content key, as both
// making forms begin (the file form's key serves all its chunks).
int BeginSealing(const char* certB64, ECCPUBLICKEYBLOB& recipient, ContentKey& key) {
  if (int code = SealingSessionCode(g_skfSession)) return code;
  if (int code = RecipientKeyBlob(certB64, recipient)) return code;
  return DrawContentKey(g_skfSession, key);
}

}  // namespace

extern "C" KEYSIGN_API void SM2EncryptEnvelop(const char* src, const char* certB64, CString& out) {
  frame::GuardedExport([&] {
    platform::ModuleStateGuard state;
    ECCPUBLICKEYBLOB recipient;
    ContentKey key;
    if (int code = BeginSealing(certB64, recipient, key)) return frame::StoreCode(code);
    std::string text;
    if (int code =
            SealTextEnvelope(g_skfSession, recipient, key, {frame::TextBytes(src), frame::TextLength(src)}, text)) {
      return frame::StoreCode(code);
    }
    out = text;
  });
}

extern "C" KEYSIGN_API void SM2EncryptEnvelopEx(const char* srcFile, const char* certB64, const char* outFile,
                                                CString& out) {
  frame::GuardedExport([&] {
    platform::ModuleStateGuard state;
    ECCPUBLICKEYBLOB recipient;
    ContentKey key;
    if (int code = BeginSealing(certB64, recipient, key)) return frame::StoreCode(code);
    gm::WriteMessageFileForExport(srcFile, outFile, out, [&](std::span<const uint8_t> chunk, std::string& text) {
      return SealTextEnvelope(g_skfSession, recipient, key, chunk, text);
    });
  });
}

extern "C" KEYSIGN_API void SM2DecryptEnvelop(const char* envelope, CString& out) {
  frame::GuardedExport([&] {
    platform::ModuleStateGuard state;
    PrvKeyDecrypt_Fn decrypt = nullptr;
    if (int code = OpeningSessionCode(g_skfSession, decrypt)) return frame::StoreCode(code);
    std::vector<uint8_t> plain;
    if (int code = OpenTextEnvelope(g_skfSession, decrypt, frame::Text(envelope), plain)) {
      return frame::StoreCode(code);
    }
    // The content as text: up to its first zero byte.
    const char* text = reinterpret_cast<const char*>(plain.data());
    out = std::string(text, strnlen(text, plain.size()));
  });
}

extern "C" KEYSIGN_API int SM2DecryptEnvelopEx(const char* envelopeFile, const char* outFile) {
  return frame::GuardedExport(-1, [&] {
    platform::ModuleStateGuard state;
    PrvKeyDecrypt_Fn decrypt = nullptr;
    if (int code = OpeningSessionCode(g_skfSession, decrypt)) return frame::FailWith(code);
    const int code = gm::ReadBlockFile(frame::Text(envelopeFile), frame::Text(outFile), kTextEnvelopeBlockChars,
                                       [&](const std::string& text, std::vector<uint8_t>& content) {
                                         return OpenTextEnvelope(g_skfSession, decrypt, text, content);
                                       });
    if (code) return frame::FailWith(code);
    return 0;
  });
}
