#include "sm2/envelope/recipient_key_blob.h"

#include <cstring>
#include <vector>

#include "frame/error_codes.h"
#include "frame/export_args.h"
#include "sm2/verifier/sm2_cert_key.h"

int RecipientKeyBlob(const char* certB64, ECCPUBLICKEYBLOB& blob) {
  const std::vector<uint8_t> cert = frame::FromBase64(certB64);
  std::memset(&blob, 0, sizeof blob);
  blob.BitLen = 256;
  constexpr size_t kAt = sizeof blob.XCoordinate - kSm2CurveBytes;
  if (!ReadCertSm2PublicKey(cert.data(), static_cast<DWORD>(cert.size()), blob.XCoordinate + kAt,
                            blob.YCoordinate + kAt)) {
    return err::kFromBase64;
  }
  return 0;
}
