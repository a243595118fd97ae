#include "certs/skf_device_serial.h"

#include <array>
#include <map>
#include <string>
#include <vector>

#include "certs/cert_record.h"
#include "frame/export_args.h"
#include "keys/device_table.h"
#include "keys/skf_library.h"
#include "codecs/base64.h"
#include "frame/error_codes.h"
#include "frame/last_error.h"

namespace {

constexpr ULONG kContainerListSize = 1024;
constexpr ULONG kCertificateSize = 2048;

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

// The container names of the first application that opens and lists them;
// the application stays open in app.
bool FirstApplicationContainers(const SkfFunctions& fn, DEVHANDLE dev, const std::vector<std::string>& apps,
                                HAPPLICATION& app, std::vector<std::string>& containers) {
  for (const std::string& name : apps) {
    app = nullptr;
    if (fn.SKF_OpenApplication(dev, SkfText(name), &app) != SAR_OK) continue;
    std::array<char, kContainerListSize> list{};
    ULONG size = kContainerListSize;
    if (fn.SKF_EnumContainer(app, list.data(), &size) == SAR_OK) {
      containers = SplitSkfNames(list.data(), size, list.size());
      return true;
    }
    fn.SKF_CloseApplication(app);
  }
  app = nullptr;
  return false;
}

bool ContainerHoldsSerial(const SkfFunctions& fn, HCONTAINER container, const CString& serialHex) {
  for (BOOL sign : {TRUE, FALSE}) {
    std::vector<BYTE> cert(kCertificateSize, 0);
    ULONG length = kCertificateSize;
    if (fn.SKF_ExportCertificate(container, sign, cert.data(), &length) != SAR_OK) continue;
    CBase64Coder coder;
    coder.Encode(cert.data(), std::min(length, kCertificateSize));
    CString serial = CertSerialFromBase64(CString(coder.EncodedText()));
    if (serial.MakeUpper() == serialHex) return true;
  }
  return false;
}

// The serial of the device when one of its containers holds the
// certificate.
bool DeviceSerialIfHeld(const SkfFunctions& fn, DEVHANDLE dev, const CString& serialHex, CString& serial) {
  std::vector<std::string> apps;
  if (!ListSkfNames([&](LPSTR b, ULONG* n) { return fn.SKF_EnumApplication(dev, b, n); }, apps)) return false;
  HAPPLICATION app = nullptr;
  std::vector<std::string> containers;
  if (!FirstApplicationContainers(fn, dev, apps, app, containers)) return false;
  bool found = false;
  for (const std::string& name : containers) {
    HCONTAINER container = nullptr;
    if (fn.SKF_OpenContainer(app, SkfText(name), &container) != SAR_OK) continue;
    const bool matched = ContainerHoldsSerial(fn, container, serialHex);
    if (matched) {
      // The device information block is read into 512 zeroed bytes.
      union {
        DEVINFO info;
        std::array<BYTE, 512> bytes;
      } block{};
      static_assert(sizeof(DEVINFO) <= 512);
      if (fn.SKF_GetDevInfo(dev, &block.info) == SAR_OK) {
        serial = frame::FieldText(block.info.SerialNumber);
        found = true;
      }
    }
    fn.SKF_CloseContainer(container);
    if (matched) break;
  }
  fn.SKF_CloseApplication(app);
  return found;
}

}  // namespace

CString SkfDeviceSerialForCert(CString providerName, CString serialHex) {
  const CString dll = Sm2DllForCsp(providerName);
  if (dll.IsEmpty()) {
    frame::SetLastError(err::kInitGmLibrary);
    return CString();
  }
  const SkfLibrary* lib = KeptLibrary(dll.str());
  if (!lib) return CString();
  const SkfFunctions& fn = lib->fn();
  std::vector<std::string> devices;
  if (!ListSkfNames([&](LPSTR b, ULONG* n) { return fn.SKF_EnumDev(TRUE, b, n); }, devices)) return CString();
  CString result;
  for (const std::string& name : devices) {
    DEVHANDLE dev = nullptr;
    if (fn.SKF_ConnectDev(SkfText(name), &dev) != SAR_OK) continue;
    CString serial;
    if (DeviceSerialIfHeld(fn, dev, serialHex, serial)) result = serial;
    fn.SKF_DisConnectDev(dev);
  }
  return result;
}
