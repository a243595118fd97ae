#include "sm2/sign/gm_sign.h"

#include <cstring>

#include "codecs/base64.h"
#include "frame/last_error.h"
#include "frame/settings.h"
#include "sm2/gm/gm_signed_data.h"
#include "sm2/sign/session_sign.h"
#include "keys/skf_session.h"
#include "frame/export_args.h"

void SM2SignToP7(BYTE detached, const char* /*dn*/, const BYTE* data, int length, CertRecord* record, CString& out) {
  if (!g_skfSession.loaded()) return;
  if (!record || length < 0 || (!data && length > 0)) {
    frame::SetLastError(err::kParam);
    return;
  }
  if (!data) data = frame::TextBytes("");
  ECCSIGNATUREBLOB blob;
  if (SkfSessionSignData(data, static_cast<ULONG>(length), HashChoice::kBySetting, blob) != 0) return;
  const int digestChoice = Sm2DigestIsSha1() ? kGMDigestSha1 : kGMDigestSm3;
  CBase64Coder cert;
  cert.Decode(reinterpret_cast<const BYTE*>(record->strCertBase64),
              static_cast<DWORD>(strnlen(record->strCertBase64, sizeof record->strCertBase64)));
  if (BuildGMSignedData(data, length, detached, digestChoice, cert.DecodedData(),
                        static_cast<int>(cert.DecodedLength()), reinterpret_cast<const BYTE*>(&blob), sizeof blob,
                        out) != 0) {
    frame::SetLastError(err::kBuildSm2P7);
    return;
  }
  frame::SetLastError(0);
}
