#include "sm2/verify/device_verify.h"

#include <cstring>

#include "frame/export_args.h"
#include "frame/settings.h"
#include "keys/device_table.h"
#include "keys/skf_library.h"
#include "codecs/base64.h"
#include "frame/last_error.h"
#include "sm2/verifier/sm2_cert_key.h"
#include "sm2/gm/gm_signature.h"
#include "sm2/session/pin_prompt.h"
#include "keys/session_digest.h"

namespace {

// The library, device, application and digest of one verification, closed
// in the order digest, application, device, then the library freed.
struct ShortSession {
  SkfLibrary lib;
  DEVHANDLE device = nullptr;
  HAPPLICATION application = nullptr;
  HANDLE hash = nullptr;

  ShortSession() = default;
  ShortSession(const ShortSession&) = delete;
  ShortSession& operator=(const ShortSession&) = delete;
  ~ShortSession() {
    if (!lib.loaded()) return;
    if (hash) lib.fn().SKF_CloseHandle(hash);
    if (application) lib.fn().SKF_CloseApplication(application);
    if (device) lib.fn().SKF_DisConnectDev(device);
  }
};

int Open(ShortSession& s, int noKeyCode) {
  // The lookup makes the chosen library's decryption function the current
  // one; the open session keeps its own copy.
  const CString file = FindDllWithPresentDevice();
  if (file.IsEmpty()) return frame::FailWith(noKeyCode);
  const auto needs = {SkfFn::SKF_EnumDev,         SkfFn::SKF_ConnectDev,      SkfFn::SKF_DisConnectDev,
                      SkfFn::SKF_EnumApplication, SkfFn::SKF_OpenApplication, SkfFn::SKF_CloseApplication,
                      SkfFn::SKF_VerifyPIN,       SkfFn::SKF_DigestInit,      SkfFn::SKF_Digest,
                      SkfFn::SKF_ExtECCVerify};
  if (s.lib.Load(file.str(), needs) != SkfLoad::kOk) return frame::FailWith(err::kEnumDevice);
  const SkfFunctions& fn = s.lib.fn();
  std::vector<std::string> devices;
  if (!ListSkfNames([&](LPSTR b, ULONG* n) { return fn.SKF_EnumDev(TRUE, b, n); }, devices) || devices.empty()) {
    return frame::FailWith(err::kEnumDevice);
  }
  if (fn.SKF_ConnectDev(SkfText(devices.front()), &s.device) != SAR_OK || !s.device) {
    s.device = nullptr;
    return frame::FailWith(err::kConnectDevice);
  }
  std::vector<std::string> applications;
  if (!ListSkfNames([&](LPSTR b, ULONG* n) { return fn.SKF_EnumApplication(s.device, b, n); }, applications) ||
      applications.empty()) {
    return frame::FailWith(err::kEnumApplication);
  }
  if (fn.SKF_OpenApplication(s.device, SkfText(applications.front()), &s.application) != SAR_OK ||
      !s.application) {
    s.application = nullptr;
    return frame::FailWith(err::kOpenApplication);
  }
  return 0;
}

// The certificate's key as the device takes it: 256 bits, X and Y
// right-aligned in 64-byte fields.
int PublicKeyBlob(const char* certB64, ECCPUBLICKEYBLOB& pub) {
  CBase64Coder cert;
  cert.Decode(certB64 ? certB64 : "");
  std::memset(&pub, 0, sizeof pub);
  pub.BitLen = 256;
  constexpr size_t kAt = sizeof pub.XCoordinate - kSm2CurveBytes;
  if (!ReadCertSm2PublicKey(cert.DecodedData(), cert.DecodedLength(), pub.XCoordinate + kAt,
                            pub.YCoordinate + kAt)) {
    return frame::FailWith(err::kFromBase64);
  }
  return 0;
}

}  // namespace

int VerifySignatureOnKey(const char* certB64, int noKeyCode, const DeviceVerifyInput& input) {
  ShortSession s;
  if (Open(s, noKeyCode) != 0) return -1;
  ECCPUBLICKEYBLOB pub;
  if (PublicKeyBlob(certB64, pub) != 0) return -1;
  if (!StartSkfDigest(s.lib.fn(), s.device, Sm2DigestIsSha1(), pub, &s.hash)) {
    return frame::FailWith(err::kCreateHash);
  }
  std::vector<uint8_t> data;
  std::string signatureB64;
  if (int code = input(data, signatureB64); code != 0) return frame::FailWith(code);
  std::vector<BYTE> digest;
  if (!RunSkfDigest(s.lib.fn(), s.hash, data.data(), static_cast<ULONG>(data.size()), digest)) {
    return frame::FailWith(err::kBadHash);
  }

  CBase64Coder decoded;
  decoded.Decode(signatureB64.c_str());
  if (decoded.DecodedLength() > sizeof(ECCSIGNATUREBLOB)) return frame::FailWith(err::kVerify);
  ECCSIGNATUREBLOB blob;
  std::memset(&blob, 0, sizeof blob);
  std::memcpy(&blob, decoded.DecodedData(), decoded.DecodedLength());

  const SkfFunctions& fn = s.lib.fn();
  const ULONG digestLength = static_cast<ULONG>(digest.size());
  if (fn.SKF_ExtECCVerify(s.device, &pub, digest.data(), digestLength, &blob) == SAR_OK) return 0;
  if (SM2VerifyPinByDialog(s.application, s.lib.module()) == 0 &&
      fn.SKF_ExtECCVerify(s.device, &pub, digest.data(), digestLength, &blob) == SAR_OK) {
    return 0;
  }
  return frame::FailWith(err::kVerify);
}
