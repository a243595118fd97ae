#include "sm2/gm/gm_signature.h"

#include <openssl/bn.h>

#include <cstring>

#include "sm2/gm/gm_asn1.h"

namespace {

using platform::BnPtr;

// A 32-byte unsigned value as a minimal DER INTEGER, into *slot.
bool SetValue(ASN1_INTEGER** slot, const BYTE* value) {
  BnPtr bn(BN_bin2bn(value, kSm2ValueSize, nullptr));
  if (!bn) return false;
  ASN1_INTEGER* a = BN_to_ASN1_INTEGER(bn.get(), *slot);
  if (!a) return false;
  *slot = a;
  return true;
}

// An INTEGER as 32 big-endian bytes.  A negative INTEGER is the two's
// complement of a 32-byte value.
bool GetValue(const ASN1_INTEGER* a, BYTE* out) {
  BnPtr bn(ASN1_INTEGER_to_BN(a, nullptr));
  if (!bn) return false;
  if (BN_is_negative(bn.get())) {
    BnPtr modulus(BN_new());
    if (!modulus || !BN_set_bit(modulus.get(), 8 * kSm2ValueSize)) return false;
    if (!BN_add(bn.get(), bn.get(), modulus.get())) return false;
    // Only values down to -2^255 have 32 two's-complement bytes.
    if (BN_num_bits(bn.get()) != 8 * kSm2ValueSize) return false;
  }
  if (BN_num_bytes(bn.get()) > kSm2ValueSize) return false;
  return BN_bn2binpad(bn.get(), out, kSm2ValueSize) == kSm2ValueSize;
}

}  // namespace

int EncodeGMSM2Signature(const BYTE blob[kSm2SignatureBlobSize], std::vector<BYTE>& der) {
  gm::SignaturePtr sig(GM_SM2Signature_new());
  if (!sig || !SetValue(&sig->R, blob + kSm2BlobROffset) || !SetValue(&sig->S, blob + kSm2BlobSOffset)) {
    return -1;
  }
  std::vector<BYTE> out = gm::EncodeDer(sig.get(), i2d_GM_SM2Signature);
  if (out.empty()) return -1;
  der = std::move(out);
  return 0;
}

int DecodeGMSM2Signature(const BYTE* der, int len, BYTE blob[kSm2SignatureBlobSize]) {
  if (!der || len <= 0) return -1;
  const unsigned char* p = der;
  gm::SignaturePtr sig(d2i_GM_SM2Signature(nullptr, &p, len));
  if (!sig) return -1;
  BYTE out[kSm2SignatureBlobSize] = {};
  if (!GetValue(sig->R, out + kSm2BlobROffset) || !GetValue(sig->S, out + kSm2BlobSOffset)) return -1;
  std::memcpy(blob, out, sizeof out);
  return 0;
}
