// The recommended 256-bit prime curve of GM/T 0003, prepared once per
// process, and its points.
#pragma once

#include "platform/openssl/ossl_ptr.h"
#include "platform/win32/types.h"

inline constexpr int kSm2CurveBits = 256;
inline constexpr int kSm2CurveBytes = (kSm2CurveBits + 7) / 8;

// A point of the curve group with its affine coordinates, which
// SetSm2Point writes back.
struct Sm2Point {
  platform::EcPointPtr point;
  platform::BnPtr x;
  platform::BnPtr y;
};

struct Sm2Curve {
  platform::BnPtr p, a, b, n;
  platform::EcGroupPtr group;
  Sm2Point g;
  // a, b, Gx and Gy as 32 big-endian bytes, as the user digest Z takes them.
  BYTE aBytes[kSm2CurveBytes], bBytes[kSm2CurveBytes], gxBytes[kSm2CurveBytes], gyBytes[kSm2CurveBytes];

  // The process-wide curve; null when libcrypto could not make it.
  static const Sm2Curve* Recommended();
};

// A point with no value yet; false when it cannot be had.
bool NewSm2Point(const Sm2Curve& curve, Sm2Point& pt);

// Sets pt from affine coordinates.  False unless (x, y) is a finite point
// of the curve.
bool SetSm2Point(const Sm2Curve& curve, Sm2Point& pt, const BIGNUM* x, const BIGNUM* y, BN_CTX* ctx);

// out = [k]G + [m]q in one pass; only out.point is written (its affine
// coordinates are not worked out).  False when a call fails or the sum is
// the point at infinity.
bool MulAddSm2Point(const Sm2Curve& curve, Sm2Point& out, const BIGNUM* k, const Sm2Point& q, const BIGNUM* m,
                    BN_CTX* ctx);

// True when the affine x of a finite point is congruent to c (0 <= c < n)
// modulo n, i.e. is c or c + n: X == x * Z^2 checked on the Jacobian
// coordinates, so no inversion is needed.  False when it is not or a call
// fails.
bool Sm2PointXIsModN(const Sm2Curve& curve, const Sm2Point& pt, const BIGNUM* c, BN_CTX* ctx);
