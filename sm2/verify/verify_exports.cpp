// The exports that check SM2 signatures: on a key (raw blob) and in
// software (DER GM_SM2Signature).
#include "frame/export_args.h"
#include "frame/export_guard.h"
#include "frame/file_inputs.h"
#include "keysign.h"
#include "platform/win32/module_state.h"
#include "sm2/verify/device_verify.h"
#include "sm2/verify/verify_workers.h"

namespace {

// The software check of a Base64 DER signature over data: 0 or
// err::kVerify.
int VerifyDer(const char* signatureB64, const BYTE* data, size_t length, const char* certB64) {
  const std::vector<uint8_t> cert = frame::FromBase64(certB64), signature = frame::FromBase64(signatureB64);
  // Whatever the worker refuses, be it certificate, signature encoding or mismatch, comes out as
  // the one code.
  if (SM2VerifyDerSign(frame::DataOf(cert), static_cast<int>(cert.size()), data, static_cast<int>(length),
                       frame::DataOf(signature), static_cast<int>(signature.size())) != 0) {
    return err::kVerify;
  }
  return 0;
}

// The data file whole (empty is empty data), then the signature text from
// the argument or its file.
int ReadDataAndSignature(const char* dataFile, const char* signatureB64, const char* signatureFile,
                         std::vector<uint8_t>& data, std::string& signature) {
  // The data file is read first, so its error is the one reported when both inputs are bad.
  if (int code = ReadInputFile(dataFile, false, data); code != 0) return code;
  return TextOrFile(signatureB64, signatureFile, false, signature);
}

// A software check's result: the code, or 0 stored on success.
int Verified(int code) {
  // The software workers leave the last-error code alone, so it is stored here for success and
  // failure alike.
  if (code != 0) return frame::FailWith(code);
  frame::SetLastError(0);
  return 0;
}

}  // namespace

// Success returns 0 without storing it, unlike the three exports below, which go through Verified.
extern "C" KEYSIGN_API int SM2VerifySign(const char* signatureB64, const char* src, const char* certB64) {
  return frame::GuardedExport(-1, [&] {
    const int code =
        VerifySignatureOnKey(certB64, err::kEnumDevice, [&](std::vector<uint8_t>& data, std::string& signature) {
          // The lambda runs inside VerifySignatureOnKey, after the device digest has started, so
          // capturing the arguments by reference is enough.
          data.assign(frame::TextBytes(src), frame::TextBytes(src) + frame::TextLength(src));
          signature = frame::Text(signatureB64);
          return 0;
        });
    return code == 0 ? 0 : frame::FailWith(code);
  });
}

// With no key present this export reports err::kInitGmLibrary, where SM2VerifySign reports
// err::kEnumDevice.
extern "C" KEYSIGN_API int SM2VerifySignEx(const char* signatureB64, const char* signatureFile, const char* dataFile,
                                           const char* certB64) {
  return frame::GuardedExport(-1, [&] {
    // The guard lives until the lambda returns and so also covers a PIN dialog raised by the
    // check.
    platform::ModuleStateGuard state;
    // Checked before the session opens, so a wrong choice of arguments is reported without
    // touching a key.
    if (int code = ExactlyOneOf(signatureB64, signatureFile)) return frame::FailWith(code);
    return Verified(
        VerifySignatureOnKey(certB64, err::kInitGmLibrary, [&](std::vector<uint8_t>& data, std::string& signature) {
          return ReadDataAndSignature(dataFile, signatureB64, signatureFile, data, signature);
        }));
  });
}

extern "C" KEYSIGN_API int GMSM2VerifySign(const char* signatureB64, const char* src, const char* certB64) {
  return frame::GuardedExport(
      -1, [&] { return Verified(VerifyDer(signatureB64, frame::TextBytes(src), frame::TextLength(src), certB64)); });
}

extern "C" KEYSIGN_API int GMSM2VerifySignEx(const char* signatureB64, const char* signatureFile,
                                             const char* dataFile, const char* certB64) {
  return frame::GuardedExport(-1, [&] {
    if (int code = ExactlyOneOf(signatureB64, signatureFile)) return frame::FailWith(code);
    std::vector<uint8_t> data;
    std::string signature;
    // Here the inputs are read before any checking begins, while SM2VerifySignEx reads them from
    // within the device check.
    if (int code = ReadDataAndSignature(dataFile, signatureB64, signatureFile, data, signature)) {
      return frame::FailWith(code);
    }
    // VerifyDer's worker refuses a null data pointer, yet an empty file counts as empty data, and
    // an empty vector's data() may be null. That is why the pointer is taken through
    // frame::DataOf.
    return Verified(VerifyDer(signature.c_str(), frame::DataOf(data), data.size(), certB64));
  });
}
