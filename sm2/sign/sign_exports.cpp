// The exports of SM2 digests and signatures on the key.
#include <cstring>
#include <string>
#include <vector>

#include "frame/export_args.h"
#include "frame/export_guard.h"
#include "frame/file_forms.h"
#include "frame/log.h"
#include "frame/settings.h"
#include "keysign.h"
#include "sm2/gm/gm_signature.h"
#include "sm2/sign/session_sign.h"

namespace {

// Digest lengths in bytes that GMSM2Signhash accepts; the hash setting decides which of the two
// applies.
constexpr size_t kSm3DigestSize = 32;
constexpr size_t kSha1DigestSize = 20;

// Steps of the file forms: the digest is started before the file is read.
int SignFile(const char* srcFile, ECCSIGNATUREBLOB& blob) {
  std::vector<BYTE> hash;
  {
    // Closed before the signature: a declined PIN prompt closes the session.
    SessionDigest digest(g_skfSession);
    // A session that cannot digest is reported with its own code even when the file is missing
    // too.
    if (int code = digest.Begin(HashChoice::kBySetting)) return code;
    std::vector<uint8_t> bytes;
    if (int code = frame::ReadWholeFile(frame::Text(srcFile), bytes)) return code;
    if (int code = digest.Compute(bytes.data(), static_cast<ULONG>(bytes.size()), hash)) return code;
  }
  // The key gets the finished digest, so a second try after a PIN prompt does not read the file
  // again.
  return SkfSessionSign(g_skfSession, hash.data(), static_cast<ULONG>(hash.size()), blob);
}

// The raw or DER signature of a text: 0 or the code.
int SignText(const char* src, bool der, std::string& text) {
  // Both forms digest by the hash setting and differ only in how the signature is encoded.
  if (der) return SM2SignToDerBase64(g_skfSession, frame::TextBytes(src), frame::TextLength(src), text);
  ECCSIGNATUREBLOB blob;
  if (int code = SkfSessionSignData(g_skfSession, frame::TextBytes(src), frame::TextLength(src), HashChoice::kBySetting,
                                    blob)) {
    return code;
  }
  // The raw form is the whole blob structure as the key filled it, without DER around it.
  text = frame::ToBase64(&blob, sizeof blob);
  return 0;
}

// The log session of GMSM2Sign, closed on every path.
struct LogSession {
  // A null src is logged as empty text, because %s needs a valid string.
  explicit LogSession(const char* src) {
    LogOpen("");
    LogWrite(true, "GMSM2Sign", "paramSrcData:%s.", src ? src : "");
  }
  // Runs at the early return in GMSM2Sign as well, after the closing line has been written.
  ~LogSession() { LogClose(); }
};

}  // namespace

// The digest is SM3 whatever the hash setting says, unlike the signing exports, which follow the
// setting. On failure out keeps the caller's text.
extern "C" KEYSIGN_API void GetHash(const char* src, CString& out) {
  frame::GuardedExport([&] {
    std::vector<BYTE> digest;
    if (int code =
            SkfSessionDigest(g_skfSession, frame::TextBytes(src), frame::TextLength(src), HashChoice::kSm3, digest)) {
      return frame::StoreCode(code);
    }
    out = frame::ToBase64(digest.data(), digest.size());
  });
}

// Opens a session of its own for dn and closes it again, so it does not need an earlier Init call.
// The digest is SM3 regardless of the setting. A caller can pass a null outB64 to learn the length
// first.
extern "C" KEYSIGN_API int GetHashBYTE(const char* dn, const BYTE* data, int len, char* outB64, int* outLen) {
  return frame::GuardedExport(-1, [&] {
    if (!data || !outLen || len < 0) return frame::FailWith(err::kParam);
    CertRecord rec{};
    // A failed opening has stored its own code, so only -1 is returned here.
    if (SM2SignInit(dn, &rec) != 0) return -1;
    std::vector<BYTE> digest;
    if (int code = SkfSessionDigest(g_skfSession, data, static_cast<ULONG>(len), HashChoice::kSm3, digest)) {
      // The session opened above is closed on this path too, and the code is stored after the
      // closing.
      SM2SignFinal();
      return frame::FailWith(code);
    }
    const std::string text = frame::ToBase64(digest.data(), digest.size());
    *outLen = static_cast<int>(text.size());
    // No terminator is copied, and *outLen is only written, never read, so the caller must provide
    // enough room. The 32 bytes of SM3 make 44 Base64 characters: 11 groups of 4.
    if (outB64) std::memcpy(outB64, text.data(), text.size());
    SM2SignFinal();
    return 0;
  });
}

extern "C" KEYSIGN_API void SM2Sign(const char* src, CString& out) {
  frame::GuardedExport([&] {
    std::string text;
    if (int code = SignText(src, false, text)) return frame::StoreCode(code);
    out = text;
    frame::SetLastError(0);
  });
}

extern "C" KEYSIGN_API void SM2SignEx(const char* srcFile, const char* outFile, CString& out) {
  frame::GuardedExport([&] {
    ECCSIGNATUREBLOB blob;
    if (int code = SignFile(srcFile, blob)) return frame::StoreCode(code);
    const std::string text = frame::ToBase64(&blob, sizeof blob);
    // The signature goes to the output file when one is named, else into out.
    if (int code = frame::WriteResultText(frame::Text(srcFile), frame::Text(outFile), text, out)) {
      return frame::StoreCode(code);
    }
    frame::SetLastError(0);
  });
}

extern "C" KEYSIGN_API void GMSM2Sign(const char* src, CString& out) {
  frame::GuardedExport([&] {
    LogSession log(src);
    std::string text;
    if (int code = SignText(src, true, text)) {
      frame::StoreCode(code);
      // Since out is assigned only on success, this logs the text the caller passed in.
      LogWrite(false, "GMSM2Sign", "FAILED  Result:%s.", out.GetString());
      return;
    }
    out = text;
    LogWrite(false, "GMSM2Sign", "reResult:%s.", out.GetString());
  });
}

extern "C" KEYSIGN_API void GMSM2SignEx(const char* srcFile, const char* outFile, CString& out) {
  frame::GuardedExport([&] {
    ECCSIGNATUREBLOB blob;
    std::string text;
    if (int code = SignFile(srcFile, blob)) return frame::StoreCode(code);
    if (int code = SignatureDerBase64(blob, text)) return frame::StoreCode(code);
    // Unlike SM2SignEx, out receives the signature even when a file is named. It is set before the
    // write, so after a failed write the caller has both the text and an error code.
    out = text;
    if (!frame::TextEmpty(outFile)) {
      // Takes the place of out in the call, so that the write cannot change the text already
      // handed over.
      CString ignored;
      if (int code = frame::WriteResultText(frame::Text(srcFile), outFile, text, ignored)) {
        return frame::StoreCode(code);
      }
    }
    frame::SetLastError(0);
  });
}

extern "C" KEYSIGN_API void GMSM2Signhash(const char* hashB64, CString& out) {
  frame::GuardedExport([&] {
    // Only a digest of the setting's length goes to the key.
    const std::vector<uint8_t> hash = frame::FromBase64(hashB64);
    // An empty decoding result fails this test too. The caller must have hashed with the algorithm
    // that is set now, as only the length can be compared.
    if (hash.size() != (Sm2DigestIsSha1() ? kSha1DigestSize : kSm3DigestSize)) return frame::StoreCode(err::kParam);
    ECCSIGNATUREBLOB blob;
    ECCPUBLICKEYBLOB pub;
    if (int code = ExportSessionPublicKey(g_skfSession, pub)) return frame::StoreCode(code);
    std::string text;
    if (int code = SkfSessionSign(g_skfSession, frame::DataOf(hash), static_cast<ULONG>(hash.size()), blob)) {
      return frame::StoreCode(code);
    }
    if (int code = SignatureDerBase64(blob, text)) return frame::StoreCode(code);
    out = text;
  });
}
