// The exports that make GM/T 0010 signed-data messages on the key.
#include <cstring>
#include <string>
#include <vector>

#include "frame/export_args.h"
#include "frame/export_guard.h"
#include "frame/file_forms.h"
#include "frame/file_inputs.h"
#include "frame/log.h"
#include "keysign.h"
#include "sm2/sign/gm_sign.h"

namespace {

// The text forms: the signing between a progress and a closing log line.
// The code to store (0 on success).
int SignTextLogged(const char* function, BYTE detached, const char* dn, const char* src, CertRecord* record,
                   CString& out) {
  LogOpen("");
  LogWrite(true, function, "paramDN:%s,paramSrcData:%s.", dn ? dn : "", src ? src : "");
  const int code = SM2SignToP7(g_skfSession, detached, dn, frame::TextBytes(src),
                               static_cast<int>(frame::TextLength(src)), record, out);
  const std::string certB64 = record ? frame::FieldText(record->strCertBase64) : std::string();
  LogWrite(false, function, "resBase64:%s result:%s.", certB64.c_str(), out.GetString());
  LogClose();
  return code;
}

// The file forms: the file's bytes signed, the text to the output file when
// one is named, else into out.  The code to store (0 on success).
int SignFile(BYTE detached, const char* dn, const char* srcFile, CertRecord* record, const char* outFile,
             CString& out) {
  std::vector<uint8_t> bytes;
  if (int code = ReadInputFile(srcFile, true, bytes)) return code;
  CString text;
  if (int code = SM2SignToP7(g_skfSession, detached, dn, bytes.data(), static_cast<int>(bytes.size()), record, text)) {
    return code;
  }
  return frame::WriteResultText(frame::Text(srcFile), frame::Text(outFile), text.str(), out);
}

// The BYTE forms: a session of their own, the text copied without a
// terminator.  The code to store (0 on success).
int SignBytes(BYTE detached, const char* dn, const BYTE* data, int length, BYTE* out) {
  if (!out || length < 0 || (!data && length > 0)) return err::kParam;
  CertRecord rec{};
  CString text;
  // A failed opening has stored its own code.
  int code = err::kNoCode;
  if (SM2SignInit(dn, &rec) == 0) code = SM2SignToP7(g_skfSession, detached, dn, data, length, &rec, text);
  SM2SignFinal();
  if (code != 0) return code;
  std::memcpy(out, text.GetString(), text.GetLength());
  return 0;
}

}  // namespace

extern "C" KEYSIGN_API void SM2AttachSign(const char* dn, const char* src, CertRecord* record, CString& out) {
  frame::GuardedExport([&] { frame::StoreCode(SignTextLogged("SM2AttachSign", 0, dn, src, record, out)); });
}

extern "C" KEYSIGN_API void SM2DetachSign(const char* dn, const char* src, CertRecord* record, CString& out) {
  frame::GuardedExport([&] { frame::StoreCode(SignTextLogged("SM2DetachSign", 1, dn, src, record, out)); });
}

extern "C" KEYSIGN_API void SM2AttachSignEx(const char* dn, const char* srcFile, CertRecord* record,
                                            const char* outFile, CString& out) {
  frame::GuardedExport([&] { frame::StoreCode(SignFile(0, dn, srcFile, record, outFile, out)); });
}

extern "C" KEYSIGN_API void SM2DetachSignEx(const char* dn, const char* srcFile, CertRecord* record,
                                            const char* outFile, CString& out) {
  frame::GuardedExport([&] { frame::StoreCode(SignFile(1, dn, srcFile, record, outFile, out)); });
}

extern "C" KEYSIGN_API int GMSM2AttachSignBYTE(const char* dn, const BYTE* data, int length, BYTE* out) {
  return frame::GuardedExport(-1, [&] {
    const int code = SignBytes(0, dn, data, length, out);
    frame::StoreCode(code);
    return code == 0 ? 0 : -1;
  });
}

extern "C" KEYSIGN_API int GMSM2DetachSignBYTE(const char* dn, const BYTE* data, int length, BYTE* out) {
  return frame::GuardedExport(-1, [&] {
    const int code = SignBytes(1, dn, data, length, out);
    frame::StoreCode(code);
    return code == 0 ? 0 : -1;
  });
}
