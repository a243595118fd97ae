#include "seals/cert_seal_collect.h"

#include <optional>

#include "certs/cert_info.h"
#include "frame/export_args.h"
#include "keys/skf_library.h"
#include "keys/skf_walk.h"
#include "seals/gm_seal_files.h"
#include "seals/gm_seal_picture.h"
#include "seals/seal_picture_library.h"

namespace {

enum class Variant { kPlain, kWithGmSeals };

// The picture of a certificate from the seal-picture library; never asked
// without a serial.
std::optional<std::string> LibraryPicture(const std::string& certSN) {
  if (certSN.empty()) return std::nullopt;
  return SealPictureFromLibrary(certSN);
}

// The pictures of a device's GM/T 0031 seal files, one per file read (""
// for a file that does not decode).
std::vector<std::string> GmSealPictures(const SkfLibrary& lib, const SkfDevice& device) {
  std::vector<std::string> texts, pictures;
  ReadGmSealFiles(lib, device, texts);
  for (const std::string& text : texts) pictures.push_back(SealPictureFromSESeal(text.c_str()));
  return pictures;
}

void Collect(const std::string& dllName, std::vector<CertSealRecord>& out, Variant variant, bool readSeals) {
  SkfLibrary lib;
  if (lib.Load(dllName, {SkfFn::SKF_GetDevInfo, SkfFn::SKF_EnumDev, SkfFn::SKF_ConnectDev, SkfFn::SKF_DisConnectDev,
                         SkfFn::SKF_EnumApplication, SkfFn::SKF_OpenApplication, SkfFn::SKF_CloseApplication,
                         SkfFn::SKF_EnumContainer, SkfFn::SKF_OpenContainer, SkfFn::SKF_GetContainerType,
                         SkfFn::SKF_CloseContainer, SkfFn::SKF_ExportCertificate}) != SkfLoad::kOk) {
    return;
  }
  std::vector<std::string> devices;
  if (!ListSkfDevices(lib.fn(), devices)) return;
  std::string serial;
  std::vector<std::string> gmSeals;
  SkfWalk walk(lib.fn(), SkfWalk::Applications::kEvery);
  walk.onDevice = [&](SkfPlace& at) {
    serial = SkfDeviceSerial(at.device).value_or("");
    gmSeals.clear();
    if (variant == Variant::kWithGmSeals && readSeals) gmSeals = GmSealPictures(lib, at.device);
  };
  walk.onContainer = [&](SkfPlace& at) {
    ULONG type = 0;
    if (lib.fn().SKF_GetContainerType(at.container.get(), &type) != SAR_OK) return SkfWalk::Step::kNext;
    const bool rsa = type == SKF_CONTAINER_RSA;
    if (rsa && variant == Variant::kPlain) return SkfWalk::Step::kNext;
    const auto der = ExportSkfCertificate(at.container, TRUE);
    if (!der || der->empty()) return SkfWalk::Step::kNext;
    CertSealRecord rec;
    rec.strDevDLLname = dllName;
    rec.strDevname = at.deviceName;
    rec.strDevAppname = at.applicationName;
    rec.strDevConname = at.containerName;
    rec.strCertBase64 = frame::ToBase64(*der);
    rec.strCertDN = GetCertInfo(0, "", CString(rec.strCertBase64)).str();
    rec.strCertSN = GetCertInfo(2, "", CString(rec.strCertBase64)).str();
    rec.strCertAlg = rsa ? "RSA" : "SM2";
    rec.CertType = "2";
    rec.strDevKeyID = serial;
    if (variant == Variant::kPlain) {
      rec.strSealimage = LibraryPicture(rec.strCertSN).value_or("");
    } else {
      rec.seals = gmSeals;
      if (rec.seals.empty()) {
        if (auto picture = LibraryPicture(rec.strCertSN)) rec.seals.push_back(*picture);
      }
    }
    out.push_back(std::move(rec));
    return SkfWalk::Step::kNext;
  };
  SkfPlace at;
  walk.Run(devices, at);
}

}  // namespace

void CollectCertSealRecords(const std::string& dllName, std::vector<CertSealRecord>& out) {
  Collect(dllName, out, Variant::kPlain, false);
}

void CollectCertSealRecordsWithGmSeals(const std::string& dllName, std::vector<CertSealRecord>& out, int readSeals) {
  Collect(dllName, out, Variant::kWithGmSeals, readSeals != 0);
}
