#include "certs/cert_decode.h"

#include "codecs/base64.h"
#include "frame/last_error.h"

Decoded<CERT_INFO> DecodeCertInfoFromBase64(CString certB64) {
  Decoded<CERT_INFO> info;
  if (certB64.IsEmpty()) {
    frame::SetLastError(err::kCertNotFound);
    return info;
  }
  CBase64Coder coder;
  coder.Decode(certB64.GetString());
  info = DecodeObject<CERT_INFO>(X509_CERT_TO_BE_SIGNED, coder.DecodedData(), coder.DecodedLength());
  switch (info.status) {
    case DecodeStatus::kOk:
      break;
    case DecodeStatus::kSizeFailed:
      frame::SetLastError(err::kBufferLength);
      break;
    case DecodeStatus::kNoMemory:
      frame::SetLastError(err::kNoMemory);
      break;
    case DecodeStatus::kDecodeFailed:
      frame::SetLastError(err::kFromBase64);
      break;
  }
  return info;
}
