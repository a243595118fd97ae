// The exports that check SM2 signatures: on a key (raw blob) and in
// software (DER GM_SM2Signature).
#include "codecs/base64.h"
#include "frame/export_guard.h"
#include "keysign.h"
#include "platform/win32/module_state.h"
#include "sm2/verify/device_verify.h"
#include "frame/file_inputs.h"
#include "frame/export_args.h"
#include "sm2/verify/verify_workers.h"

namespace {

// The software check of a Base64 DER signature over data.
int VerifyDer(const char* signatureB64, const BYTE* data, size_t length, const char* certB64) {
  CBase64Coder cert, signature;
  cert.Decode(certB64 ? certB64 : "");
  signature.Decode(signatureB64 ? signatureB64 : "");
  if (SM2VerifyDerSign(cert.DecodedData(), static_cast<int>(cert.DecodedLength()), data, static_cast<int>(length),
                       signature.DecodedData(),
                       static_cast<int>(signature.DecodedLength())) != 0) {
    return frame::FailWith(err::kVerify);
  }
  frame::SetLastError(0);
  return 0;
}

// The data file whole (empty is empty data), then the signature text from
// the argument or its file.
int ReadDataAndSignature(const char* dataFile, const char* signatureB64, const char* signatureFile,
                         std::vector<uint8_t>& data, std::string& signature) {
  if (int code = ReadInputFile(dataFile, false, data); code != 0) return code;
  return TextOrFile(signatureB64, signatureFile, false, signature);
}

}  // namespace

extern "C" KEYSIGN_API int SM2VerifySign(const char* signatureB64, const char* src, const char* certB64) {
  return frame::GuardedExport(-1, [&] {
    return VerifySignatureOnKey(certB64, err::kEnumDevice, [&](std::vector<uint8_t>& data, std::string& signature) {
      data.assign(frame::TextBytes(src), frame::TextBytes(src) + frame::TextLength(src));
      signature = signatureB64 ? signatureB64 : "";
      return 0;
    });
  });
}

extern "C" KEYSIGN_API int SM2VerifySignEx(const char* signatureB64, const char* signatureFile, const char* dataFile,
                                           const char* certB64) {
  return frame::GuardedExport(-1, [&] {
    platform::ModuleStateGuard state;
    if (int code = ExactlyOneOf(signatureB64, signatureFile); code != 0) return frame::FailWith(code);
    const int rc =
        VerifySignatureOnKey(certB64, err::kInitGmLibrary, [&](std::vector<uint8_t>& data, std::string& signature) {
          return ReadDataAndSignature(dataFile, signatureB64, signatureFile, data, signature);
        });
    if (rc == 0) frame::SetLastError(0);
    return rc;
  });
}

extern "C" KEYSIGN_API int GMSM2VerifySign(const char* signatureB64, const char* src, const char* certB64) {
  return frame::GuardedExport(-1, [&] {
    return VerifyDer(signatureB64, frame::TextBytes(src), frame::TextLength(src), certB64);
  });
}

extern "C" KEYSIGN_API int GMSM2VerifySignEx(const char* signatureB64, const char* signatureFile,
                                             const char* dataFile, const char* certB64) {
  return frame::GuardedExport(-1, [&] {
    if (int code = ExactlyOneOf(signatureB64, signatureFile); code != 0) return frame::FailWith(code);
    std::vector<uint8_t> data;
    std::string signature;
    if (int code = ReadDataAndSignature(dataFile, signatureB64, signatureFile, data, signature); code != 0) {
      return frame::FailWith(code);
    }
    return VerifyDer(signature.c_str(), frame::DataOf(data), data.size(), certB64);
  });
}
