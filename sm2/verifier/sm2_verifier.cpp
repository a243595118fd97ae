/*
 * Verifies SM2 signatures over a message or over a finished digest. Verify and VerifyDigest both
 * end in Check, which tests r, s and the public key, gets the digest e, and compares x1 of [s]G +
 * [t]P with r - e. Without a given digest, Check has MessageDigest hash Z and the message, and
 * ComputeZ leaves Z in the request. Errors and a wrong signature alike come back as false.
 */
#include "sm2/verifier/sm2_verifier.h"

#include "codecs/sm3.h"
#include "sm2/verifier/sm2_buffer.h"

namespace {

// The largest ID whose length in bits fits ENTL's two bytes.
constexpr int kMaxIdLen = 0xFFFF / 8;

platform::BnPtr FromBytes(const BYTE* bytes, int len) { return platform::BnPtr(BN_bin2bn(bytes, len, nullptr)); }

// 1 <= v <= n - 1.
bool InRange(const BIGNUM* v, const BIGNUM* n) { return !BN_is_zero(v) && BN_cmp(v, n) < 0; }

}  // namespace

// Either member may be null after a failure here; Check tests both before using them.
Sm2Verifier::Sm2Verifier() : curve_(Sm2Curve::Recommended()), ctx_(BN_CTX_new()) {}

bool Sm2Verifier::ComputeZ(Sm2VerifyRequest* req) const {
  // The limit is 65535 / 8 = 8191 bytes, or 65528 bits. An empty ID is allowed and may be null.
  if (req->idLen < 0 || req->idLen > kMaxIdLen || (req->idLen > 0 && !req->id)) return false;
  const unsigned entl = static_cast<unsigned>(req->idLen) * 8;
  // High byte first: a 16-byte ID has 128 bits and gives 00 80. The input is then 2 + 16 + 192 =
  // 210 bytes.
  const BYTE entlBytes[2] = {static_cast<BYTE>(entl >> 8), static_cast<BYTE>(entl)};
  Sm2Buffer input(sizeof entlBytes + static_cast<size_t>(req->idLen) + 6 * kSm2CurveBytes);
  if (!input.Append(entlBytes, sizeof entlBytes) || !input.Append(req->id, static_cast<size_t>(req->idLen)) ||
      !input.Append(curve_->aBytes, kSm2CurveBytes) || !input.Append(curve_->bBytes, kSm2CurveBytes) ||
      !input.Append(curve_->gxBytes, kSm2CurveBytes) || !input.Append(curve_->gyBytes, kSm2CurveBytes) ||
      !input.Append(req->x, kSm2CurveBytes) || !input.Append(req->y, kSm2CurveBytes)) {
    return false;
  }
  CSm3 sm3;
  sm3.Init();
  sm3.Update(input.data(), static_cast<unsigned>(input.size()));
  sm3.Digest(req->z);
  return true;
}

bool Sm2Verifier::Verify(Sm2VerifyRequest* req) { return Check(req, nullptr, 0); }

bool Sm2Verifier::VerifyDigest(Sm2VerifyRequest* req, const BYTE* digest, int digestLen) {
  // Shorter digests are accepted, such as the 20 bytes of SHA-1. Z is not computed on this path,
  // so req->z stays as it was.
  if (!digest || digestLen <= 0 || digestLen > kSm2CurveBytes) return false;
  return Check(req, digest, digestLen);
}

bool Sm2Verifier::MessageDigest(Sm2VerifyRequest* req, BYTE digest[kSm2CurveBytes]) const {
  if (req->messageLen > 0 && !req->message) return false;
  if (!ComputeZ(req)) return false;
  CSm3 sm3;
  sm3.Init();
  sm3.Update(req->z, kSm2CurveBytes);
  // An empty message leaves the digest of Z alone.
  if (req->messageLen > 0) sm3.Update(req->message, req->messageLen);
  sm3.Digest(digest);
  return true;
}

bool Sm2Verifier::Check(Sm2VerifyRequest* req, const BYTE* digest, int digestLen) {
  if (!curve_ || !ctx_ || !req) return false;
  BN_CTX* ctx = ctx_.get();
  const BIGNUM* n = curve_->n.get();

  platform::BnPtr r = FromBytes(req->r, kSm2CurveBytes), s = FromBytes(req->s, kSm2CurveBytes);
  if (!r || !s || !InRange(r.get(), n) || !InRange(s.get(), n)) return false;

  platform::BnPtr px = FromBytes(req->x, kSm2CurveBytes), py = FromBytes(req->y, kSm2CurveBytes);
  Sm2Point publicKey;
  // ReadCertSm2PublicKey copies coordinates without checking them, so a key off the curve is
  // refused here.
  if (!px || !py || !NewSm2Point(*curve_, publicKey) || !SetSm2Point(*curve_, publicKey, px.get(), py.get(), ctx)) {
    return false;
  }

  BYTE own[kSm2CurveBytes];
  if (!digest) {
    if (!MessageDigest(req, own)) return false;
    digest = own;
    digestLen = kSm2CurveBytes;
  }
  // The bytes are read as one big-endian number, which may be n or more; the subtraction below
  // reduces it.
  platform::BnPtr e = FromBytes(digest, digestLen);

  platform::BnPtr t(BN_new());
  // With t = 0 the public key would drop out of the sum.
  if (!e || !t || BN_mod_add(t.get(), r.get(), s.get(), n, ctx) != 1 || BN_is_zero(t.get())) return false;

  Sm2Point sum;
  if (!NewSm2Point(*curve_, sum) || !MulAddSm2Point(*curve_, sum, s.get(), publicKey, t.get(), ctx)) return false;

  // r == (e + x1) mod n, that is x1 == (r - e) mod n.
  platform::BnPtr c(BN_new());
  // The result lies in 0 to n - 1, as Sm2PointXIsModN requires. With n = 19, r = 4 and e = 9 it is
  // 14, and indeed 9 + 14 = 23 is 4 mod 19.
  if (!c || BN_mod_sub(c.get(), r.get(), e.get(), n, ctx) != 1) return false;
  return Sm2PointXIsModN(*curve_, sum, c.get(), ctx);
}
