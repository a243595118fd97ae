#include "sm2/gm/gm_signature.h"

#include <openssl/bn.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <span>

#include "platform/openssl/der_tlv.h"
#include "sm2/gm/gm_asn1.h"
#include "sm2/gm/gm_integer.h"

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

// An INTEGER's content octets as 32 big-endian bytes, after any number of
// padding octets.
bool GetValue(const std::optional<platform::DerTlv>& integer, BYTE* out) {
  return integer && gm::ValueOfIntegerContent(integer->content.data(), integer->content.size(), out, SIZE_MAX);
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
  const std::span<const BYTE> bytes(der, static_cast<size_t>(len));
  auto seq = platform::ReadTlv(bytes);
  if (!seq || seq->tag != platform::der_tag::kSequence || seq->whole.size() != bytes.size()) return -1;
  platform::DerCursor in(seq->content);
  auto r = in.NextIf(platform::der_tag::kInteger);
  auto s = in.NextIf(platform::der_tag::kInteger);
  BYTE out[kSm2SignatureBlobSize] = {};
  if (!in.AtEnd() || !GetValue(r, out + kSm2BlobROffset) || !GetValue(s, out + kSm2BlobSOffset)) return -1;
  std::memcpy(blob, out, sizeof out);
  return 0;
}
