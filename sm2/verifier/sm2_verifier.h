// The SM2 signature verification of GM/T 0003 on the recommended curve.
#pragma once

#include "platform/win32/types.h"
#include "sm2/verifier/sm2_curve.h"

// What a verification needs; zero-fill it, then set the fields.
struct Sm2VerifyRequest {
  const BYTE* message;
  UINT messageLen;
  const char* id;  // user ID, without terminator
  int idLen;
  BYTE x[kSm2CurveBytes];  // public key, big-endian
  BYTE y[kSm2CurveBytes];
  BYTE z[kSm2CurveBytes];  // written by Verify: the user digest Z
  BYTE r[kSm2CurveBytes];  // signature, big-endian
  BYTE s[kSm2CurveBytes];
};

class Sm2Verifier {
 public:
  Sm2Verifier();
  Sm2Verifier(const Sm2Verifier&) = delete;
  Sm2Verifier& operator=(const Sm2Verifier&) = delete;

  // True when the signature is valid; false when it is not, when a value or
  // the public key is out of range, or when a step fails.
  bool Verify(Sm2VerifyRequest* req);
  // The same for a signature made over a digest of the caller's own (the
  // message, the ID and Z are not used): e is the digest's bytes, at most
  // 32 of them.
  bool VerifyDigest(Sm2VerifyRequest* req, const BYTE* digest, int digestLen);

 private:
  bool ComputeZ(Sm2VerifyRequest* req) const;
  // e = SM3(Z || message), Z stored in the request.
  bool MessageDigest(Sm2VerifyRequest* req, BYTE digest[kSm2CurveBytes]) const;
  // With digest null, e comes from MessageDigest.
  bool Check(Sm2VerifyRequest* req, const BYTE* digest, int digestLen);

  const Sm2Curve* curve_;
  platform::BnCtxPtr ctx_;
};
