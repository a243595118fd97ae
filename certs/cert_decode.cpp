#include "certs/cert_decode.h"

#include "frame/error_codes.h"

namespace {

int CodeOf(DecodeStatus status) {
  switch (status) {
    case DecodeStatus::kOk:
      return 0;
    case DecodeStatus::kSizeFailed:
      return err::kBufferLength;
    case DecodeStatus::kNoMemory:
      return err::kNoMemory;
    case DecodeStatus::kDecodeFailed:
      return err::kFromBase64;
  }
  return err::kFromBase64;
}

}  // namespace

Decoded<CERT_INFO> DecodeCertInfoFromBase64(CString certB64, frame::LeftCode& left) {
  Decoded<CERT_INFO> info;
  if (certB64.IsEmpty()) {
    left.Leave(err::kCertNotFound);
    return info;
  }
  const std::vector<uint8_t> der = frame::FromBase64(certB64.GetString());
  info = DecodeObject<CERT_INFO>(X509_CERT_TO_BE_SIGNED, frame::DataOf(der), static_cast<DWORD>(der.size()));
  if (int code = CodeOf(info.status)) left.Leave(code);
  return info;
}
