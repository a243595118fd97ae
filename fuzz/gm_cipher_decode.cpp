// DecodeGMSM2Cipher on any bytes stays inside them and its blob; what it
// decodes encodes to minimal DER that decodes to the same blob.  A 256-byte
// input is also taken as a blob: it encodes when its CipherLen fits, and
// decodes back to its values, hash and first 16 cipher bytes.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sm2/gm/gm_cipher.h"

namespace {

void RoundTrip(const BYTE* blob) {
  std::vector<BYTE> der;
  if (EncodeGMSM2Cipher(blob, der) != 0) std::abort();
  BYTE back[kSm2CipherBlobSize];
  if (DecodeGMSM2Cipher(der.data(), static_cast<int>(der.size()), back) != 0) std::abort();
  if (std::memcmp(back, blob, kSm2CipherBlobSize) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  BYTE blob[kSm2CipherBlobSize];
  if (DecodeGMSM2Cipher(data, static_cast<int>(size), blob) == 0) RoundTrip(blob);

  if (size != kSm2CipherBlobSize) return 0;
  ULONG cipherLen = 0;
  std::memcpy(&cipherLen, data + 160, sizeof cipherLen);
  std::vector<BYTE> der;
  const int encoded = EncodeGMSM2Cipher(data, der);
  if ((encoded == 0) != (cipherLen <= static_cast<ULONG>(kSm2CipherMaxLength))) std::abort();
  if (encoded != 0 || cipherLen < static_cast<ULONG>(kSm2WrappedKeySize)) return 0;
  if (DecodeGMSM2Cipher(der.data(), static_cast<int>(der.size()), blob) != 0) std::abort();
  BYTE want[kSm2CipherBlobSize] = {};
  std::memcpy(want + 32, data + 32, 32);
  std::memcpy(want + 96, data + 96, 32);
  std::memcpy(want + 128, data + 128, 32);
  const ULONG sixteen = kSm2WrappedKeySize;
  std::memcpy(want + 160, &sixteen, sizeof sixteen);
  std::memcpy(want + 164, data + 164, kSm2WrappedKeySize);
  if (std::memcmp(blob, want, sizeof want) != 0) std::abort();
  return 0;
}
