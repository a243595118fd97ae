// DecodeGMSM2Signature on any bytes stays inside them and its blob; what it
// decodes has r and s in the low halves of their fields and encodes to DER
// that decodes to the same blob.  A 128-byte input is also taken as a blob:
// it encodes, and decodes back to the low halves of its fields.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sm2/gm/gm_signature.h"

namespace {

bool HighHalvesZero(const BYTE* blob) {
  static const BYTE zero[kSm2BlobROffset] = {};
  return std::memcmp(blob, zero, sizeof zero) == 0 && std::memcmp(blob + 64, zero, sizeof zero) == 0;
}

void RoundTrip(const BYTE* blob) {
  std::vector<BYTE> der;
  if (EncodeGMSM2Signature(blob, der) != 0 || der.size() > 2 + 2 * (2 + 1 + kSm2ValueSize)) std::abort();
  BYTE back[kSm2SignatureBlobSize];
  if (DecodeGMSM2Signature(der.data(), static_cast<int>(der.size()), back) != 0) std::abort();
  if (std::memcmp(back, blob, kSm2SignatureBlobSize) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  // A copy of exactly the input, so that a read past it is seen.
  const std::vector<BYTE> input(data, data + size);
  BYTE blob[kSm2SignatureBlobSize];
  if (DecodeGMSM2Signature(input.data(), static_cast<int>(input.size()), blob) == 0) {
    if (!HighHalvesZero(blob)) std::abort();
    RoundTrip(blob);
  }
  if (size != kSm2SignatureBlobSize) return 0;
  BYTE low[kSm2SignatureBlobSize] = {};
  std::memcpy(low + kSm2BlobROffset, data + kSm2BlobROffset, kSm2ValueSize);
  std::memcpy(low + kSm2BlobSOffset, data + kSm2BlobSOffset, kSm2ValueSize);
  std::vector<BYTE> der;
  if (EncodeGMSM2Signature(data, der) != 0) std::abort();
  if (DecodeGMSM2Signature(der.data(), static_cast<int>(der.size()), blob) != 0) std::abort();
  if (std::memcmp(blob, low, sizeof low) != 0) std::abort();
  return 0;
}
