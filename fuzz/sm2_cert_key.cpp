// Any bytes as a certificate whose SM2 public key is taken: the verifier's
// reader and the recipient's key blob stay inside the input, agree on the
// point where both read it and, where OpenSSL reads the certificate too,
// give the bytes of its subject public key.  A blob's point becomes an
// OpenSSL key or is refused, without crashing.
#include <openssl/x509.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "codecs/base64.h"
#include "keys/public_key_blob.h"
#include "sm2/envelope/recipient_key_blob.h"
#include "sm2/verifier/sm2_cert_key.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  // A copy of exactly the input, so that a read past it is seen.
  const std::vector<BYTE> der(data, data + size);
  BYTE x[kSm2CurveBytes], y[kSm2CurveBytes];
  const bool read = ReadCertSm2PublicKey(der.data(), static_cast<DWORD>(der.size()), x, y);

  const unsigned char* p = der.data();
  platform::X509Ptr peer(d2i_X509(nullptr, &p, static_cast<long>(der.size())));
  const ASN1_BIT_STRING* peerKey = peer ? X509_get0_pubkey_bitstr(peer.get()) : nullptr;
  if (read && peerKey && peerKey->length >= 1 + 2 * kSm2CurveBytes &&
      (std::memcmp(x, peerKey->data + 1, kSm2CurveBytes) != 0 ||
       std::memcmp(y, peerKey->data + 1 + kSm2CurveBytes, kSm2CurveBytes) != 0)) {
    std::abort();
  }

  CBase64Coder text;
  text.Encode(der.data(), static_cast<DWORD>(der.size()));
  ECCPUBLICKEYBLOB blob;
  if (RecipientKeyBlob(text.EncodedText(), blob) != 0) return 0;
  static const BYTE zero[32] = {};
  // OpenSSL, which the blob's reader tries first, takes some encodings that
  // the walk refuses (a primitive SEQUENCE tag); where both read, they agree.
  if (blob.BitLen != 256 || std::memcmp(blob.XCoordinate, zero, 32) != 0 ||
      std::memcmp(blob.YCoordinate, zero, 32) != 0) {
    std::abort();
  }
  if (read && (std::memcmp(blob.XCoordinate + 32, x, 32) != 0 || std::memcmp(blob.YCoordinate + 32, y, 32) != 0)) {
    std::abort();
  }
  PublicKeyOfBlob(blob);
  return 0;
}
