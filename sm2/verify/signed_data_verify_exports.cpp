// The exports that check GM/T 0010 signed-data messages in software and
// name their signer.
#include <string>
#include <vector>

#include "certs/signer_record.h"
#include "codecs/base64.h"
#include "frame/export_args.h"
#include "frame/export_guard.h"
#include "frame/file_inputs.h"
#include "keysign.h"
#include "sm2/gm/gm_signed_data.h"
#include "sm2/verify/verify_workers.h"

namespace {

// Parses the message and verifies its signature over the content inside
// it (attached) or over the caller's data (detached, data non-NULL), with
// the digest that the signer declares (SM3 or SHA-1; any other fails).  0 with the signer's certificate in
// cert, else err::kParam (no record), err::kParseSm2P7 or err::kVerify.
int CheckMessage(const char* message, const BYTE* detachedData, size_t detachedLength, const CertRecord* signer,
                 CString& cert) {
  if (!signer) return err::kParam;
  const BYTE detached = detachedData ? 1 : 0;
  CString content, signature;
  int digestChoice = kGMDigestSm3;
  if (ParseGMSignedData(message, detached, cert, content, signature, &digestChoice) != GmParse::kOk) {
    return err::kParseSm2P7;
  }
  // A signature over a digest that is not checked here is not valid.
  if (digestChoice != kGMDigestSm3 && digestChoice != kGMDigestSha1) return err::kVerify;
  CBase64Coder decoded;
  const BYTE* data = detachedData;
  size_t length = detachedLength;
  if (!detached) {
    decoded.Decode(content.GetString());
    data = decoded.DecodedData();
    length = decoded.DecodedLength();
  }
  return SM2VerifyRawSignBase64(signature, data, static_cast<int>(length), cert, digestChoice);
}

// A check's end: its code, or 0 stored and the signer record filled (-1
// when the certificate does not fill it).
int SignerOf(int code, const CString& cert, CertRecord* signer) {
  if (code != 0) return frame::FailWith(code);
  frame::SetLastError(0);
  return FillSignerRecordFromDer(frame::FromBase64(cert.GetString()), signer);
}

int VerifyMessage(const char* message, const BYTE* detachedData, size_t detachedLength, CertRecord* signer) {
  CString cert;
  return SignerOf(CheckMessage(message, detachedData, detachedLength, signer, cert), cert, signer);
}

}  // namespace

extern "C" KEYSIGN_API int SM2VerifyAttachSign(const char* messageB64, CertRecord* signer) {
  return frame::GuardedExport(-1, [&] { return VerifyMessage(messageB64, nullptr, 0, signer); });
}

extern "C" KEYSIGN_API int SM2VerifyDetachSign(const char* messageB64, const char* src, CertRecord* signer) {
  return frame::GuardedExport(
      -1, [&] { return VerifyMessage(messageB64, frame::TextBytes(src), frame::TextLength(src), signer); });
}

extern "C" KEYSIGN_API int SM2VerifyAttachSignEx(const char* messageFile, CertRecord* signer) {
  return frame::GuardedExport(-1, [&] {
    std::string message;
    if (int code = TextOrFile(nullptr, messageFile, true, message); code != 0) return frame::FailWith(code);
    return VerifyMessage(message.c_str(), nullptr, 0, signer);
  });
}

extern "C" KEYSIGN_API int SM2VerifyDetachSignEx(const char* messageB64, const char* messageFile,
                                                 const char* srcFile, CertRecord* signer) {
  return frame::GuardedExport(-1, [&] {
    if (int code = ExactlyOneOf(messageB64, messageFile); code != 0) return frame::FailWith(code);
    std::vector<uint8_t> data;
    std::string message;
    if (int code = ReadInputFile(srcFile, true, data); code != 0) return frame::FailWith(code);
    if (int code = TextOrFile(messageB64, messageFile, true, message); code != 0) return frame::FailWith(code);
    return VerifyMessage(message.c_str(), data.data(), data.size(), signer);
  });
}
