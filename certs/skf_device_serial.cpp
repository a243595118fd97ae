#include "certs/skf_device_serial.h"

#include <map>
#include <string>
#include <vector>

#include "certs/cert_record.h"
#include "frame/error_codes.h"
#include "frame/export_args.h"
#include "keys/device_table.h"
#include "keys/skf_walk.h"

namespace {

// Libraries loaded here stay loaded for the life of the process.
const SkfLibrary* KeptLibrary(const std::string& fileName) {
  static std::map<std::string, SkfLibrary> kept;
  auto it = kept.find(fileName);
  if (it != kept.end()) return &it->second;
  SkfLibrary lib;
  const SkfLoad loaded = lib.Load(fileName, {SkfFn::SKF_EnumDev, SkfFn::SKF_ConnectDev, SkfFn::SKF_DisConnectDev,
                                             SkfFn::SKF_EnumApplication, SkfFn::SKF_OpenApplication,
                                             SkfFn::SKF_CloseApplication, SkfFn::SKF_EnumContainer,
                                             SkfFn::SKF_OpenContainer, SkfFn::SKF_CloseContainer,
                                             SkfFn::SKF_ExportCertificate, SkfFn::SKF_GetDevInfo});
  if (loaded != SkfLoad::kOk) return nullptr;
  return &kept.emplace(fileName, std::move(lib)).first->second;
}

bool ContainerHoldsSerial(const SkfContainer& container, const CString& serialHex, frame::LeftCode& left) {
  for (BOOL sign : {TRUE, FALSE}) {
    const auto der = ExportSkfCertificate(container, sign);
    if (!der) continue;
    CString serial = CertSerialFromBase64(CString(frame::ToBase64(*der)), left);
    if (serial.MakeUpper() == serialHex) return true;
  }
  return false;
}

}  // namespace

CString SkfDeviceSerialForCert(CString providerName, CString serialHex, frame::LeftCode& left) {
  const CString dll = Sm2DllForCsp(providerName);
  if (dll.IsEmpty()) {
    left.Leave(err::kInitGmLibrary);
    return CString();
  }
  const SkfLibrary* lib = KeptLibrary(dll.str());
  if (!lib) return CString();
  std::vector<std::string> devices;
  if (!ListSkfDevices(lib->fn(), devices)) return CString();
  CString result;
  // The serial of the last device that holds the certificate.
  SkfWalk walk(lib->fn(), SkfWalk::Applications::kFirstListed);
  walk.onContainer = [&](SkfPlace& at) {
    if (!ContainerHoldsSerial(at.container, serialHex, left)) return SkfWalk::Step::kNext;
    if (auto serial = SkfDeviceSerial(at.device)) result = *serial;
    return SkfWalk::Step::kNextDevice;
  };
  SkfPlace at;
  walk.Run(devices, at);
  return result;
}
