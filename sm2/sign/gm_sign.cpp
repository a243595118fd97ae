/*
 * Signs the data with the session's key, then wraps data, signature and the record's certificate
 * into one signed-data message; out is handed only to that last step.
 */
#include "sm2/sign/gm_sign.h"

#include "frame/error_codes.h"
#include "frame/export_args.h"
#include "frame/settings.h"
#include "sm2/gm/gm_signed_data.h"
#include "sm2/sign/session_sign.h"

int SM2SignToP7(SkfSession& session, BYTE detached, const char* /*dn*/, const BYTE* data, int length,
                CertRecord* record, CString& out) {
  if (!session.loaded()) return err::kNoCode;
  if (!record || length < 0 || (!data && length > 0)) return err::kParam;
  // An empty message is allowed, and the steps below get a non-null pointer for it.
  if (!data) data = frame::TextBytes("");
  ECCSIGNATUREBLOB blob;
  if (int code = SkfSessionSignData(session, data, static_cast<ULONG>(length), HashChoice::kBySetting, blob)) {
    return code;
  }
  // Has to name the digest that was signed: kBySetting above follows the same setting.
  const int digestChoice = Sm2DigestIsSha1() ? kGMDigestSha1 : kGMDigestSm3;
  const std::vector<uint8_t> cert = frame::FromBase64(frame::BytesOf(frame::FieldText(record->strCertBase64)));
  if (BuildGMSignedData(data, length, detached, digestChoice, frame::DataOf(cert), static_cast<int>(cert.size()),
                        reinterpret_cast<const BYTE*>(&blob), sizeof blob, out) != GmBuild::kOk) {
    return err::kBuildSm2P7;
  }
  return 0;
}
