/*
 * Turns data into an SM2 signature in up to three steps: the digest, the signature by the key in
 * the open container, and the DER form as Base64. A step runs only when the one before it returned
 * 0. A refused signature leads to a PIN prompt, so the session may be closed when a call fails.
 */
#include "sm2/sign/session_sign.h"

#include <cstring>

#include "frame/error_codes.h"
#include "frame/export_args.h"
#include "sm2/gm/gm_signature.h"
#include "sm2/session/pin_prompt.h"

int SkfSessionSign(SkfSession& session, const BYTE* digest, ULONG length, ECCSIGNATUREBLOB& blob) {
  std::memset(&blob, 0, sizeof blob);
  if (!session.loaded() || !session.container) return err::kSign;
  BYTE* in = const_cast<BYTE*>(digest);
  if (session.fn().SKF_ECCSignData(session.container.get(), in, length, &blob) == SAR_OK) return 0;
  // Any refusal leads here, not just a missing PIN, as the SKF code is not examined.
  if (int code = SM2ReverifySessionPin(session)) return code;
  // The prompt leaves the session open when the key took the PIN.
  if (session.fn().SKF_ECCSignData(session.container.get(), in, length, &blob) != SAR_OK) return err::kSign;
  return 0;
}

int SkfSessionSignData(SkfSession& session, const BYTE* data, ULONG length, HashChoice choice, ECCSIGNATUREBLOB& blob) {
  std::vector<BYTE> digest;
  // A failed digest leaves blob unwritten, since the zero fill is done in SkfSessionSign.
  if (int code = SkfSessionDigest(session, data, length, choice, digest)) return code;
  return SkfSessionSign(session, digest.data(), static_cast<ULONG>(digest.size()), blob);
}

int SignatureDerBase64(const ECCSIGNATUREBLOB& blob, std::string& text) {
  std::vector<BYTE> der;
  if (EncodeGMSM2Signature(reinterpret_cast<const BYTE*>(&blob), der) != 0) return err::kSign;
  text = frame::ToBase64(der.data(), der.size());
  return 0;
}

int SM2SignToDerBase64(SkfSession& session, const BYTE* data, ULONG length, std::string& text) {
  ECCSIGNATUREBLOB blob;
  if (int code = SkfSessionSignData(session, data, length, HashChoice::kBySetting, blob)) return code;
  return SignatureDerBase64(blob, text);
}
