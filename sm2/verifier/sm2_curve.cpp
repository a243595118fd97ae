/*
 * Builds the SM2 curve from its constants once per process and does the point arithmetic that
 * signature verification needs. Recommended hands out the shared curve, or null when it could not
 * be built. Points belong to its group: NewSm2Point must allocate one before SetSm2Point or
 * MulAddSm2Point may write to it. Sm2PointXIsModN then compares the sum's x without converting the
 * point to affine form.
 */
#include "sm2/verifier/sm2_curve.h"

#include <memory>

namespace {

// p, a, b, Gx, Gy, n.
constexpr const char* kCurveHex[6] = {
    "FFFFFFFEFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00000000FFFFFFFFFFFFFFFF",
    "FFFFFFFEFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF00000000FFFFFFFFFFFFFFFC",
    "28E9FA9E9D9F5E344D5A9E4BCF6509A7F39789F515AB8F92DDBCBD414D940E93",
    "32C4AE2C1F1981195F9904466A39C9948FE30BBFF2660BE1715A4589334C74C7",
    "BC3736A2F4F6779C59BDCEE36B692153D0A9877CC62A474002DF32E52139F0A0",
    "FFFFFFFEFFFFFFFFFFFFFFFFFFFFFFFF7203DF6B21C6052B53BBF40939D54123",
};

// BN_hex2bn returns the number of digits it read, so a constant that is not exactly 64 digits long
// gives null.
platform::BnPtr FromHex(const char* hex) {
  BIGNUM* bn = nullptr;
  return platform::BnPtr(BN_hex2bn(&bn, hex) == kSm2CurveBytes * 2 ? bn : nullptr);
}

// Pads with leading zeros to 32 bytes, because the Z digest takes fields of fixed width; a value
// that is too large gives false.
bool ToBytes(const BIGNUM* bn, BYTE* out) { return BN_bn2binpad(bn, out, kSm2CurveBytes) == kSm2CurveBytes; }

bool ReadAffine(const Sm2Curve& curve, Sm2Point& pt, BN_CTX* ctx) {
  return EC_POINT_get_affine_coordinates(curve.group.get(), pt.point.get(), pt.x.get(), pt.y.get(), ctx) == 1;
}

// The order matters: the group needs p, a and b, the point G needs the group, and the generator
// needs G and n. A failure at any step gives null, so a half-built curve is not handed out.
std::unique_ptr<Sm2Curve> MakeCurve() {
  auto curve = std::make_unique<Sm2Curve>();
  platform::BnCtxPtr ctx(BN_CTX_new());
  platform::BnPtr gx = FromHex(kCurveHex[3]), gy = FromHex(kCurveHex[4]);
  curve->p = FromHex(kCurveHex[0]);
  curve->a = FromHex(kCurveHex[1]);
  curve->b = FromHex(kCurveHex[2]);
  curve->n = FromHex(kCurveHex[5]);
  if (!ctx || !gx || !gy || !curve->p || !curve->a || !curve->b || !curve->n) return nullptr;
  curve->group.reset(EC_GROUP_new_curve_GFp(curve->p.get(), curve->a.get(), curve->b.get(), ctx.get()));
  // The last argument is the cofactor, which is 1 for this curve.
  if (!curve->group || !NewSm2Point(*curve, curve->g) ||
      !SetSm2Point(*curve, curve->g, gx.get(), gy.get(), ctx.get()) ||
      EC_GROUP_set_generator(curve->group.get(), curve->g.point.get(), curve->n.get(), BN_value_one()) != 1) {
    return nullptr;
  }
  // The multiples of G that every [s]G + [t]P of a verification takes
  // (this and the Jacobian coordinates below are deprecated calls of
  // OpenSSL 3.0, allowed for this file alone).
  if (EC_GROUP_precompute_mult(curve->group.get(), ctx.get()) != 1) return nullptr;
  if (!ToBytes(curve->a.get(), curve->aBytes) || !ToBytes(curve->b.get(), curve->bBytes) ||
      !ToBytes(gx.get(), curve->gxBytes) || !ToBytes(gy.get(), curve->gyBytes)) {
    return nullptr;
  }
  return curve;
}

}  // namespace

// The static is initialised once, even with several threads calling. A null result is kept as
// well, so a failed build is not tried again.
const Sm2Curve* Sm2Curve::Recommended() {
  static const std::unique_ptr<Sm2Curve> curve = MakeCurve();
  return curve.get();
}

bool NewSm2Point(const Sm2Curve& curve, Sm2Point& pt) {
  pt.point.reset(EC_POINT_new(curve.group.get()));
  pt.x.reset(BN_new());
  pt.y.reset(BN_new());
  return pt.point && pt.x && pt.y;
}

bool SetSm2Point(const Sm2Curve& curve, Sm2Point& pt, const BIGNUM* x, const BIGNUM* y, BN_CTX* ctx) {
  const EC_GROUP* group = curve.group.get();
  if (EC_POINT_set_affine_coordinates(group, pt.point.get(), x, y, ctx) != 1) return false;
  // The point at infinity has no affine coordinates, and the group formulas hold only for points
  // on the curve.
  if (EC_POINT_is_at_infinity(group, pt.point.get()) || EC_POINT_is_on_curve(group, pt.point.get(), ctx) != 1) {
    return false;
  }
  return ReadAffine(curve, pt, ctx);
}

bool MulAddSm2Point(const Sm2Curve& curve, Sm2Point& out, const BIGNUM* k, const Sm2Point& q, const BIGNUM* m,
                    BN_CTX* ctx) {
  const EC_GROUP* group = curve.group.get();
  // EC_POINT_mul applies the scalar k to the group's generator, which is why G is not passed.
  if (EC_POINT_mul(group, out.point.get(), k, q.point.get(), m, ctx) != 1) return false;
  return !EC_POINT_is_at_infinity(group, out.point.get());
}

bool Sm2PointXIsModN(const Sm2Curve& curve, const Sm2Point& pt, const BIGNUM* c, BN_CTX* ctx) {
  // A copy of c, because the loop below adds n to it.
  platform::BnPtr jx(BN_new()), jz(BN_new()), zz(BN_new()), x(BN_dup(c)), t(BN_new());
  if (!jx || !jz || !zz || !x || !t || BN_is_negative(c) || BN_cmp(c, curve.n.get()) >= 0 ||
      EC_POINT_get_Jprojective_coordinates_GFp(curve.group.get(), pt.point.get(), jx.get(), nullptr, jz.get(),
                                               ctx) != 1 ||
      BN_is_zero(jz.get()) || BN_mod_sqr(zz.get(), jz.get(), curve.p.get(), ctx) != 1) {
    return false;
  }
  // p < 2n: the x below p that are congruent to c are c and c + n.
  for (int i = 0; i < 2 && BN_cmp(x.get(), curve.p.get()) < 0; ++i) {
    // In Jacobian form the affine x is X / Z^2, so X is compared with x * Z^2 mod p. With small
    // numbers p = 23, n = 19, c = 3, Z = 2 and X = 19, the first pass gives 3 * 4 = 12, no match;
    // the second takes x = 22, and 88 mod 23 = 19 matches. For c = 5 the second candidate, 24, is
    // not below p and is not tried.
    if (BN_mod_mul(t.get(), x.get(), zz.get(), curve.p.get(), ctx) != 1) return false;
    if (BN_cmp(t.get(), jx.get()) == 0) return true;
    if (BN_add(x.get(), x.get(), curve.n.get()) != 1) return false;
  }
  return false;
}
