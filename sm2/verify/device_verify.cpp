/*
 * Open loads a key library and opens its first application, and VerifySignatureOnKey then runs the
 * whole check in that session. The key is parsed and the digest started before the caller is asked
 * for data, so a device failure is reported ahead of an input failure. The local session holds the
 * library, device and application for the length of the call.
 */
#include "sm2/verify/device_verify.h"

#include <cstring>

#include "frame/error_codes.h"
#include "frame/export_args.h"
#include "frame/settings.h"
#include "keys/device_table.h"
#include "keys/session_digest.h"
#include "keys/skf_session.h"
#include "sm2/envelope/recipient_key_blob.h"
#include "sm2/session/pin_prompt.h"

namespace {

// The short session: the library that sees a key, its first device and the
// first application of that.
int Open(SkfSession& session, int noKeyCode) {
  // The lookup makes the chosen library's decryption function the current
  // one; the open session keeps its own copy.
  const CString file = FindDllWithPresentDevice();
  // The caller picks this code, since the exports report a missing key differently.
  if (file.IsEmpty()) return noKeyCode;
  if (session.library.Load(
          file.str(), {SkfFn::SKF_EnumDev, SkfFn::SKF_ConnectDev, SkfFn::SKF_DisConnectDev, SkfFn::SKF_EnumApplication,
                       SkfFn::SKF_OpenApplication, SkfFn::SKF_CloseApplication, SkfFn::SKF_VerifyPIN,
                       SkfFn::SKF_DigestInit, SkfFn::SKF_Digest, SkfFn::SKF_ExtECCVerify}) != SkfLoad::kOk) {
    return err::kEnumDevice;
  }
  SkfPlace at;
  if (int code = OpenFirstSkfApplication(session.fn(), at)) return code;
  // From here the handles are reached through the session, as the verify and PIN calls below do.
  session.Take(at);
  return 0;
}

}  // namespace

int VerifySignatureOnKey(const char* certB64, int noKeyCode, const DeviceVerifyInput& input) {
  SkfSession session;
  if (int code = Open(session, noKeyCode)) return code;
  ECCPUBLICKEYBLOB pub;
  if (int code = RecipientKeyBlob(certB64, pub)) return code;
  SessionDigest digester(session);
  if (int code = digester.Start(pub, Sm2DigestIsSha1())) return code;
  std::vector<uint8_t> data;
  std::string signatureB64;
  if (int code = input(data, signatureB64)) return code;
  std::vector<BYTE> digest;
  if (int code = digester.Compute(data.data(), static_cast<ULONG>(data.size()), digest)) return code;

  const std::vector<uint8_t> signature = frame::FromBase64(signatureB64.c_str());
  // A shorter signature is padded with zero bytes at its end; a longer one would overrun the blob.
  if (signature.size() > sizeof(ECCSIGNATUREBLOB)) return err::kVerify;
  ECCSIGNATUREBLOB blob;
  std::memset(&blob, 0, sizeof blob);
  if (!signature.empty()) std::memcpy(&blob, signature.data(), signature.size());

  const SkfFunctions& fn = session.fn();
  const ULONG digestLength = static_cast<ULONG>(digest.size());
  if (fn.SKF_ExtECCVerify(session.device.get(), &pub, digest.data(), digestLength, &blob) == SAR_OK) return 0;
  // Any result but SAR_OK leads here, so a signature that simply does not match also brings up the
  // PIN dialog. The second verification runs only after the PIN is accepted.
  if (SM2VerifyPinByDialog(session.application.get(), session.library.module()) == 0 &&
      fn.SKF_ExtECCVerify(session.device.get(), &pub, digest.data(), digestLength, &blob) == SAR_OK) {
    return 0;
  }
  return err::kVerify;
}
