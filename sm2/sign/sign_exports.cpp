// The exports of SM2 digests and signatures on the key.
#include <cstring>
#include <string>
#include <vector>

#include "codecs/base64.h"
#include "frame/export_guard.h"
#include "frame/log.h"
#include "frame/file_forms.h"
#include "keysign.h"
#include "sm2/gm/gm_signature.h"
#include "sm2/sign/session_sign.h"
#include "frame/export_args.h"

namespace {

// Base64 of the DER GM_SM2Signature of a blob.
int SignatureDerText(const ECCSIGNATUREBLOB& blob, std::string& text) {
  std::vector<BYTE> der;
  if (EncodeGMSM2Signature(reinterpret_cast<const BYTE*>(&blob), der) != 0) return frame::FailWith(err::kSign);
  text = frame::ToBase64(der.data(), der.size());
  return 0;
}

// Steps of the file forms: the digest is started before the file is read.
int SignFile(const char* srcFile, ECCSIGNATUREBLOB& blob) {
  std::vector<BYTE> hash;
  {
    // Closed before the signature: a declined PIN prompt closes the session.
    SessionDigest digest;
    if (digest.Begin(HashChoice::kBySetting) != 0) return -1;
    std::vector<uint8_t> bytes;
    if (int code = frame::ReadWholeFile(srcFile ? srcFile : "", bytes); code != 0) return frame::FailWith(code);
    if (digest.Compute(bytes.data(), static_cast<ULONG>(bytes.size()), hash) != 0) return -1;
  }
  return SkfSessionSign(hash.data(), static_cast<ULONG>(hash.size()), blob);
}

// The log session of GMSM2Sign, closed on every path.
struct LogSession {
  explicit LogSession(const char* src) {
    LogOpen("");
    LogWrite(true, "GMSM2Sign", "paramSrcData:%s.", src ? src : "");
  }
  ~LogSession() { LogClose(); }
};

}  // namespace

extern "C" KEYSIGN_API void GetHash(const char* src, CString& out) {
  frame::GuardedExport([&] {
    std::vector<BYTE> digest;
    if (SkfSessionDigest(frame::TextBytes(src), frame::TextLength(src), HashChoice::kSm3, digest) != 0) return;
    out = frame::ToBase64(digest.data(), digest.size());
  });
}

extern "C" KEYSIGN_API int GetHashBYTE(const char* dn, const BYTE* data, int len, char* outB64, int* outLen) {
  return frame::GuardedExport(-1, [&] {
    if (!data || !outLen || len < 0) return frame::FailWith(err::kParam);
    CertRecord rec{};
    if (SM2SignInit(dn, &rec) != 0) return -1;
    std::vector<BYTE> digest;
    if (SkfSessionDigest(data, static_cast<ULONG>(len), HashChoice::kSm3, digest) != 0) {
      SM2SignFinal();
      return -1;
    }
    const std::string text = frame::ToBase64(digest.data(), digest.size());
    *outLen = static_cast<int>(text.size());
    if (outB64) std::memcpy(outB64, text.data(), text.size());
    SM2SignFinal();
    return 0;
  });
}

extern "C" KEYSIGN_API void SM2Sign(const char* src, CString& out) {
  frame::GuardedExport([&] {
    ECCSIGNATUREBLOB blob;
    if (SkfSessionSignData(frame::TextBytes(src), frame::TextLength(src), HashChoice::kBySetting, blob) != 0) return;
    out = frame::ToBase64(&blob, sizeof blob);
    frame::SetLastError(0);
  });
}

extern "C" KEYSIGN_API void SM2SignEx(const char* srcFile, const char* outFile, CString& out) {
  frame::GuardedExport([&] {
    ECCSIGNATUREBLOB blob;
    if (SignFile(srcFile, blob) != 0) return;
    const std::string text = frame::ToBase64(&blob, sizeof blob);
    if (int code = frame::WriteResultText(outFile ? outFile : "", text, out); code != 0) {
      frame::FailWith(code);
      return;
    }
    frame::SetLastError(0);
  });
}

extern "C" KEYSIGN_API void GMSM2Sign(const char* src, CString& out) {
  frame::GuardedExport([&] {
    LogSession log(src);
    ECCSIGNATUREBLOB blob;
    std::string text;
    if (SkfSessionSignData(frame::TextBytes(src), frame::TextLength(src), HashChoice::kBySetting, blob) != 0 ||
        SignatureDerText(blob, text) != 0) {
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
    if (SignFile(srcFile, blob) != 0 || SignatureDerText(blob, text) != 0) return;
    out = text;
    if (outFile && *outFile) {
      CString ignored;
      if (int code = frame::WriteResultText(outFile, text, ignored); code != 0) {
        frame::FailWith(code);
        return;
      }
    }
    frame::SetLastError(0);
  });
}

extern "C" KEYSIGN_API void GMSM2Signhash(const char* hashB64, CString& out) {
  frame::GuardedExport([&] {
    ECCSIGNATUREBLOB blob;
    ECCPUBLICKEYBLOB pub;
    if (ExportSessionPublicKey(pub) != 0) return;
    CBase64Coder coder;
    coder.Decode(hashB64 ? hashB64 : "");
    std::string text;
    if (SkfSessionSign(coder.DecodedData(), coder.DecodedLength(), blob) != 0 || SignatureDerText(blob, text) != 0) {
      return;
    }
    out = text;
  });
}
