// GM/T 0010 signed-data messages as Base64 text: packing a key's SM2
// signature with its data and signer certificate, and taking one apart.
#pragma once

#include "platform/win32/CString.h"
#include "platform/win32/types.h"

// Digest choices of BuildGMSignedData.
inline constexpr int kGMDigestSm3 = 1;
inline constexpr int kGMDigestSha1 = 2;
inline constexpr int kGMDigestSha256 = 4;
// A declared digest that the verifiers do not take (ParseGMSignedData).
inline constexpr int kGMDigestOther = 0;

// How a build ends.
enum class GmBuild {
  kOk = 0,
  kMissingArgument = -1,  // or a blob shorter than 128 bytes
  kUnknownDigest = -2,
  kNoMessage = -3,  // the message object cannot be made
  kFailed = -4,     // a later step failed
};

// How a parse ends.
enum class GmParse {
  kOk = 0,
  kNotMessage = -1,
  kNotSignedData = -2,
  kNoContent = -3,  // in an attached message
  kNoSigner = -4,
  kNotSm2 = -5,  // the signer's algorithm
  kNoCertificate = -6,  // none that the signer names
  kBadSignature = -7,  // it does not decode
};

// Builds a signed-data message over data (inside it when detached is 0) with
// the signer certificate's DER and a 128-byte signature blob made over the
// digest that digestChoice names; assigns its Base64 text to out.  Out is
// assigned only on success.
GmBuild BuildGMSignedData(const BYTE* data, int dataLen, BYTE detached, int digestChoice, const BYTE* cert, int certLen,
                          const BYTE* signature, int signatureLen, CString& out);

// Takes a Base64 signed-data message apart: the DER of the certificate that
// the first signer's issuer and serial number name, that signer's signature
// as a 128-byte blob and, when detached is 0, the content octets, each as
// Base64 (content "" when detached is non-zero).  The message must be one
// DER value with definite lengths, nothing after it.  The outputs change only
// on success.  digestChoice, when given, receives the signer's declared
// digest: kGMDigestSm3, kGMDigestSha1, or kGMDigestOther for any other.
GmParse ParseGMSignedData(const char* message, BYTE detached, CString& certOut, CString& contentOut,
                          CString& signatureOut, int* digestChoice = nullptr);
